#pragma once
// The library description file "l_demo20.inf": a header of settings, then one 12-value record
// per sample. Values stand one per line (commas separate values on one line too); strings are
// quoted, numbers decimal, the quick-help flag #TRUE# or #FALSE#.
#include <string>
#include <string_view>

namespace nubo {

struct Program;

// Reads the user's copy (WindowsDir) when it exists, else the installed file. mode: "aktiv".
void LoadZEBs(Program& p, std::string_view mode);
// Parses a library file into the settings and the SampleTable. A damaged record is skipped;
// false when the file cannot be read.
bool ReadLibraryFile(Program& p, const std::string& path);
void ReadLibraryText(Program& p, std::string_view text);
// The file's text for the current settings and table (sets Offset 0 for samples with a FilePath).
std::string LibraryFileText(Program& p);
// Writes it atomically; false when the file could not be written.
bool WriteLibraryFile(Program& p, const std::string& path);
// PixelWidth = Bars x PixelsPerBar (1000 / LayoutDivisor: 25, 31, 40, 45, 50) for every sample.
void SetPixelWidths(Program& p);

}  // namespace nubo
