#pragma once
// The setup form (install mode) and the uninstall form, drawn in the program window.
#include <cstdint>
#include <string>
#include <vector>

namespace nubo {

struct Program;

// Places the sample folder may go: the home folder and the mounted file systems the user can
// write to (removable and extra disks), each with its free space.
struct SetupPlace {
    std::string Path;  // with no trailing "/"
    int64_t FreeMB = -1;
};
std::vector<SetupPlace> SetupPlaces();

// The information label: what the installation needs and the free space of the chosen place.
std::string SetupInfoText(const Program& p, int64_t freeMB, const std::string& place);
// The path moved to another place: the place, then the last folder name of the path.
std::string PathOnPlace(const std::string& path, const std::string& place);

// Shows the setup form until an installation succeeds (true: SampleDir is the new folder) or the
// user quits (false).
bool RunSetupForm(Program& p, const std::string& executable);
// Shows the uninstall form; true when the user chose to uninstall and it ran (its report shown).
bool RunUninstallForm(Program& p);

}  // namespace nubo
