#include "engine/audio/device.h"

#include <algorithm>

namespace nubo {

static constexpr int kChunk = 1024;

bool OfflineDevice::Open(RenderTarget& target) {
    target_ = &target;
    scratch_.assign(size_t(kChunk) * 2, 0.0f);
    return true;
}

void OfflineDevice::Resume() {
    running_ = true;
    since_ = now_();
    rendered_ = 0;
}

void OfflineDevice::Pump() {
    if (!paced_ || !running_ || !target_) return;
    auto now = now_();
    int64_t due = std::chrono::duration_cast<std::chrono::microseconds>(now - since_).count() * rate_ / 1000000;
    // After a long stall (a modal dialog, a debugger) catch up at most one second.
    if (due - rendered_ > rate_) rendered_ = due - rate_;
    while (rendered_ < due) {
        int n = int(std::min<int64_t>(kChunk, due - rendered_));
        target_->RenderOutput(scratch_.data(), n);
        rendered_ += n;
    }
}

}  // namespace nubo
