#pragma once
// Residual power after removing the best-fitting a*sin + b*cos at angular frequency w (radians per
// frame), in dB relative to that sine's power: distortion plus noise, how far a tone left its pitch.
#include <cmath>
#include <vector>

inline double SineResidualDb(const std::vector<float>& x, double w) {
    double ss = 0, sc = 0, cc = 0, xs = 0, xc = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        double s = std::sin(w * double(i)), c = std::cos(w * double(i));
        ss += s * s, sc += s * c, cc += c * c, xs += x[i] * s, xc += x[i] * c;
    }
    double det = ss * cc - sc * sc;
    double a = (xs * cc - xc * sc) / det, b = (xc * ss - xs * sc) / det;
    double res = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        double e = x[i] - a * std::sin(w * double(i)) - b * std::cos(w * double(i));
        res += e * e;
    }
    return 10 * std::log10(res / ((a * a + b * b) / 2 * double(x.size())));
}
