#pragma once
// The Kaiser window and the sinc, for the windowed-sinc kernels made once at start (the voice's
// resampler, the waveshaper's half-band).
#include <cmath>

namespace nubo {

inline double besselI0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

inline double kaiser(double t, double beta) {  // t in [-1, 1]
    double u = 1 - t * t;
    return u <= 0 ? 0 : besselI0(beta * std::sqrt(u)) / besselI0(beta);
}

inline double sinc(double x) { return x == 0 ? 1 : std::sin(M_PI * x) / (M_PI * x); }

}  // namespace nubo
