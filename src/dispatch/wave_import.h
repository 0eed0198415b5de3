#pragma once
// The wave import command: sound files chosen in the import dialog become user samples. It
// sequences two features, file by file: the library enters the file (RegisterUserSample) and the
// time-stretch studio offers to convert it (Umwandlung); the browser then shows the imports.
#include <string>

namespace nubo {

struct Program;

// Opens the import dialog (one file or several) and enters each as a user sample in group 10,
// named by its file name and folder; the browser then shows that group.
void WaveImportCommand(Program& p);
// After an import, file by file: the time-stretch studio asks whether to convert a loop off the
// song's tempo (once per import), opens its panel on a yes and converts (ConvertImport, whose
// result this returns; progress/count: which file of the import this is).
int Umwandlung(Program& p, int sampleNo, int progress = 1, int count = 1);
// A sound file dropped on the window from the desktop, entered as the import enters one.
void ImportDroppedFile(Program& p, const std::string& path);

}  // namespace nubo
