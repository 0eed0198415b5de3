#pragma once
// Studio state: effects, hyper generator, time stretch, recording.
namespace nubo {

struct Studios {
};

}  // namespace nubo
