#pragma once
// The control class: sliders, LED matrix, keyboard, sample editor.
namespace nubo {

struct Controls {
};

}  // namespace nubo
