#pragma once
// The sample library: sample table, number ranges, archives, sort lists.
namespace nubo {

struct Library {
};

}  // namespace nubo
