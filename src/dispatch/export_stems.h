#pragma once
// Stems: one file per used track of the arrangement, each rendered alone through the transport
// and the engine's export, without the master limiter, all as long as the song.
#include <string>
#include <vector>

#include "engine/audio/export_format.h"

namespace nubo {

struct Program;

// The file name of a track's stem (0-based track): "03-Bass Line.flac". Nothing of the loop's
// name can lead out of the folder.
std::string StemFileName(int track, const std::string& loopName, const std::string& extension);
// The name of the first loop (the earliest placed) of each used track, by track; empty for a
// track that holds none.
std::vector<std::string> StemLoopNames(const Program& p);

// Renders the stems of the arrangement in memory into folder (made when missing), the format
// from extension; options give the tags and the gain. files receives the paths written. Runs
// to the end before it returns; false with a one-line reason.
bool ExportStems(Program& p, const std::string& folder, const std::string& extension, const ExportOptions& options,
                 std::vector<std::string>* files, std::string& error);

// "Export stems" of the disk menu: the export dialog names a file ("song.flac"); its stems go
// into the folder "song stems" beside it, in that file's format.
void ExportStemsCommand(Program& p);

}  // namespace nubo
