#pragma once
// Mix settings and the current mix file.
#include <string>

namespace nubo {

struct MixState {
    std::string LastDialogPath;  // the file the next LoadMixFile reads
    std::string MixName;         // file name of the current mix, shown in the "Mix" field
};

}  // namespace nubo
