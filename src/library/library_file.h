#pragma once
// The library description file.
#include <string>
#include <string_view>

namespace nubo {

struct Program;

void LoadZEBs(Program& p, std::string_view mode);
bool WriteLibraryFile(Program& p, const std::string& path);
void SetPixelWidths(Program& p);  // PixelWidth = Bars x PixelsPerBar for every sample

}  // namespace nubo
