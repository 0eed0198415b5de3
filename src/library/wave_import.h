#pragma once
// The wave import command: sound files chosen in the import dialog become user samples.
namespace nubo {

struct Program;

// Opens the import dialog (one file or several) and enters each as a user sample in group 10,
// named by its file name and folder; the browser then shows that group.
void WaveImportCommand(Program& p);

}  // namespace nubo
