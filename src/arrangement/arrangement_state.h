#pragma once
// The arrangement: 17 tracks of placed samples, editing state, view.
namespace nubo {

struct Arrangement {
};

}  // namespace nubo
