#pragma once
// The archive set the engine reads sample data from.
#include <string>
#include <string_view>

namespace nubo {

struct Program;

void OpenArchives(Program& p, const std::string& mainPath, const std::string& cachePath);
void CloseArchives(Program& p);
void SetNumberRanges(Program& p);

}  // namespace nubo
