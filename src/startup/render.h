#pragma once
// Rendering a mix file to a wave file without a window: the library is loaded, the mix read and
// played through the transport into the engine's export, as fast as the machine allows.
#include <string>
#include <vector>

#include "engine/audio/export_format.h"

namespace nubo {

struct Program;

// Fills the program's folders from the program folder, as start-up does, without a window.
void SetUpFoldersForTools(Program& p, const std::string& programDir);
// Loads the library as start-up does (library file, sorting, widths, archives).
void LoadLibraryForTools(Program& p);
// Renders mixPath into wavePath; false with a one-line reason on failure. The wave may be "-"
// (standard output), a FIFO or a character device: it is streamed there. leftOut, when given,
// receives what the render had to leave out, one message each (user samples that are no sound,
// missing packs, sounds that could not play), whether or not the wave was written.
// The file's format follows its extension (see ExportOptions); empty tags are filled with the
// song's and the composer's names. The loudness of what was written: p.engine.AExportLoudness().
bool RenderMix(Program& p, const std::string& mixPath, const std::string& wavePath, std::string& error,
               std::vector<std::string>* leftOut = nullptr, const ExportOptions& options = {});

// Loudness normalisation in two passes: the mix is measured (nothing written), then rendered with
// the gain that brings it to target LUFS, less where the true peak would pass ceiling dBTP.
bool RenderMixNormalized(Program& p, const std::string& mixPath, const std::string& wavePath, double target,
                         double ceiling, std::string& error, std::vector<std::string>* leftOut = nullptr,
                         const ExportOptions& options = {});

// Stems: one file per used track in folder (made when missing), all as long as the song and
// starting at its start, named NN-<first loop's name>.<extension>, without the master limiter
// so that they add up to the mix rendered without it. normalizeTo (LUFS), when given, sets one
// gain for all stems, measured on that sum. files receives the paths written.
bool RenderStems(Program& p, const std::string& mixPath, const std::string& folder, const std::string& extension,
                 std::string& error, std::vector<std::string>* leftOut = nullptr, const ExportOptions& options = {},
                 const double* normalizeTo = nullptr, std::vector<std::string>* files = nullptr);

// A run's start: the temporaries killed writers left in the folders this program writes to, and
// in the wave's folder, go.
void RemoveRenderLeftovers(const Program& p, const std::string& wavePath);

// The exit statuses of --render (2 is a command line that was not understood).
enum RenderStatus { kRenderComplete = 0, kRenderFailed = 1, kRenderPartial = 3 };

// What the command line asks a render for beyond its two names.
struct RenderRequest {
    bool stems = false;
    std::string stemFormat = "wav";
    bool normalize = false;
    double target = -14.0;   // LUFS
    double ceiling = -1.0;   // dBTP
    bool wave24 = false;
    double quality = 0.7;
    int tempo = 0;  // 120-160: instead of the mix's
    int keyLock = -1;  // 0 off, 1 on: instead of the mix's
};

// nubo --render MIX WAVE, with the program folder programDir: every message goes to stderr,
// nothing else is printed (the wave may go to standard output). A FIFO as the wave waits for its
// reader. The file's loudness is reported last.
int RenderFromCommandLine(const std::string& programDir, const std::string& mixPath, const std::string& wavePath,
                          const RenderRequest& request = {});

}  // namespace nubo
