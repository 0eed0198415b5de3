#pragma once
// Installing and uninstalling from the command line, and the first start of an installed package.
#include <string>

namespace nubo {

struct Program;

// --setup=KIND [--sample-dir DIR]: the program's folders are set up (SetUpFoldersForTools). Prints
// progress to stdout; on failure prints the message to stderr and returns false.
bool InstallFromCommandLine(Program& p, const std::string& kind, const std::string& sampleDir,
                            const std::string& executable);
// --uninstall: removes the installation and prints what went and what stays.
void UninstallFromCommandLine(Program& p);

// A first start without an installation, from a program folder the user cannot write to (a
// system-wide package): the working files go to the default sample folder, as a "start"
// installation does, with a line on stderr. Returns true when it installed.
bool InstallOnFirstStart(Program& p, const std::string& executable);

// The cache archive of the installation, or "" when the samples live in the program's own folder.
std::string InstalledCacheArchive(const Program& p);

}  // namespace nubo
