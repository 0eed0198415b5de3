#include "studios/tempo_detection.h"

#include <cmath>

namespace nubo {

int DetectedTempo(int64_t bytes) {
    if (bytes < 100) return 140;
    double l = double(bytes);
    // The inner limits sit 200 and 100 bytes inside the loop's: a length caught between them stays.
    for (int i = 0; i < 1024 && (l < 58800 || l > 117599); ++i) {
        if (l < 58600) l *= 2;
        if (l > 117499) l = std::nearbyint(l / 2);  // to the nearest, a half to the even neighbour
    }
    if (l < 58600 || (l >= 75401 && l <= 75799)) return 140;
    return int16_t(std::floor(0.2 + 44100.0 / l * 240.0));
}

}  // namespace nubo
