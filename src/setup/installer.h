#pragma once
// Installing the working files: the sample folder, the cache archive, the installation records in
// the config folder and the desktop entry; and removing them again.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace nubo {

struct Program;

enum class InstallType { Start = 0, Full = 1, Minimal = 2 };

// The sample folder when the user names none: $XDG_DATA_HOME/nubo/, else ~/.local/share/nubo/.
std::string DefaultSampleDir();

// Cleans a typed path: a leading "~/" becomes the home folder, "\" becomes "/", and only letters,
// digits, "/", "_", " ", "-", ".", "@", "$", "#", "&" and "~" stay (a colon only as the drive
// letter's in a drive-style path such as "c:\..."). Trimmed; no trailing "/" is added.
std::string CleanSamplePath(const std::string& typed);
// Makes the folders along the path in turn, the last one included. False when it is not a folder
// afterwards.
bool MakeSamplePath(const std::string& path);

// Bytes the cache archive gets: the type's size, limited to the free space minus 16 MiB when more
// than 18 MiB are free, else to 2 MiB; an existing larger archive keeps its size.
int64_t CacheArchiveSize(InstallType type, int64_t freeBytes, int64_t existingBytes);

struct InstallProgress {
    std::function<void(const std::string&)> ShowLabel;  // progress text while copying
    std::function<void()> DoEvents;
};

// The installation of that type into sampleDir. On failure returns false with the message to show
// (text 76 and the path); nothing is recorded then. A drive-style path (c:\nubo\ of the old
// records) names no folder here and is refused. The user's samples of the library file it
// replaces, or of the record an uninstallation kept, are entered again.
bool Installiere(Program& p, InstallType type, const std::string& sampleDir, std::string& message,
                 const InstallProgress& progress = {});

// True when the config folder holds an installation record naming a sample folder.
bool IsInstalled(const Program& p);

// What an uninstallation did, for the message that reports it.
struct UninstallReport {
    bool Recorded = false;            // an installation record named a sample folder
    std::string SampleDir;            // that folder
    int LeftAloneText = 0;            // the text saying why the folder was left alone; 0: it was cleared
    std::vector<std::string> Removed; // files and folders (ending in "/") removed from it
    std::vector<std::string> Kept;    // its folders that still hold files, and so stay
    int KeptSamples = 0;              // the user's samples whose entries went to KeptSamplesPath
    std::string KeptSamplesFile;      // where their entries stay: that file, or the library file
                                      // itself when that one could not be written; "" for none
};

// The uninstallation: the working files in the recorded sample folder (folders that still hold the
// user's files stay), the desktop entry, the library file in the config folder. The entries of the
// user's own samples move to KeptSamplesPath, which the next installation reads back. Failures are
// skipped; the report says what went and what stays.
UninstallReport Uninstall(Program& p);
// The report as lines for the user; with listRemoved, every removed file and folder too.
std::string UninstallReportText(const Program& p, const UninstallReport& r, bool listRemoved);
// The record of the user's samples between an uninstallation and the next installation.
std::string KeptSamplesPath(const Program& p);

// The desktop entry and icon in $XDG_DATA_HOME (~/.local/share): the program, with actions for the
// help and the uninstaller. Failures are silent.
std::string DesktopEntryText(const Program& p, const std::string& executable);
void WriteDesktopEntry(const Program& p, const std::string& executable);
void RemoveDesktopEntry();

}  // namespace nubo
