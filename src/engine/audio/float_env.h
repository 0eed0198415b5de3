#pragma once
// The floating-point environment all sound is made in: round to nearest, denormals kept as they
// are, every exception masked. A thread runs in whatever environment its creator or a library
// left it (a library built with -ffast-math turns flush-to-zero on as it loads, for the thread
// that loads it); the same input must give the same bits on any thread, live or exported.
// Scoped: the caller's own environment comes back at the end.
#include <cfenv>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace nubo {

class StandardFloatScope {
public:
#if defined(__SSE__) || defined(__x86_64__)
    // Control bits only; the sticky exception flags (bits 0-5) say nothing about results.
    static constexpr unsigned kStandard = 0x1F80;

    StandardFloatScope() : saved_(_mm_getcsr()) {
        changed_ = (saved_ & ~0x3Fu) != kStandard;
        if (changed_) _mm_setcsr(kStandard | (saved_ & 0x3Fu));
    }
    ~StandardFloatScope() {
        if (changed_) _mm_setcsr(saved_);
    }

private:
    unsigned saved_;
    bool changed_;
#else
    StandardFloatScope() {
        std::fegetenv(&saved_);
        std::fesetenv(FE_DFL_ENV);
    }
    ~StandardFloatScope() { std::fesetenv(&saved_); }

private:
    std::fenv_t saved_;
#endif

public:
    StandardFloatScope(const StandardFloatScope&) = delete;
    StandardFloatScope& operator=(const StandardFloatScope&) = delete;
};

}  // namespace nubo
