#pragma once
// Where the load, save and export dialogs open, kept across runs in the config folder: one line
// each, "load=", "save=", "export=" followed by the folder.
#include <string>

namespace nubo {

struct MixState;

// Takes the remembered folders that still exist; others keep their value.
void ReadDialogFolders(MixState& m, const std::string& file);
// The same from the file's text.
void DialogFoldersFromText(MixState& m, const std::string& text);
bool WriteDialogFolders(const MixState& m, const std::string& file);

}  // namespace nubo
