#pragma once
// Waiting in tests for what another thread (the audio thread, a writer, SDL) brings about: the
// condition is asked until it holds or a deadline passes that only a hang reaches, so a busy
// machine makes a test slower, never wrong. The caller names what it waited for:
//   ASSERT_TRUE(test::WaitUntil([&] { return w.Frames() >= 44100; })) << "the first second on disk";
#include <chrono>
#include <thread>

namespace nubo::test {

constexpr std::chrono::seconds kGenerousDeadline{120};

template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds deadline = kGenerousDeadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace nubo::test
