// Checks the bound that "Perlin noise" rounds its sine and cosine curves with:
// perlin::waveEstimate against the library's sine and cosine of the argument
// the curves take, over every float v in -1..1 (about 2^31 of them, some
// minutes on one core). Prints the largest distance for each phase and fails
// when it exceeds perlin::kWaveError.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "effects/perlin_curves.h"

int main() {
    constexpr uint32_t kOne = 0x3f800000;  // the bits of 1.0f
    bool within = true;
    for (int phase = 0; phase < 2; ++phase) {
        double worst = 0.0;
        float worstV = 0.0f;
        for (uint32_t bits = 0; bits <= kOne; ++bits)
            for (uint32_t sign : {0u, 0x80000000u}) {
                const uint32_t b = bits | sign;
                float v;
                std::memcpy(&v, &b, sizeof v);
                const double t = static_cast<double>(v * 360) * 0.01745;
                const double exact = phase ? std::cos(t) : std::sin(t);
                const double e = std::fabs(wex::perlin::waveEstimate(v, float(phase)) - exact);
                if (e > worst) {
                    worst = e;
                    worstV = v;
                }
            }
        std::printf("phase %d: at most %.3g (2^%.2f) from the library, at v = %.9g\n", phase, worst,
                    std::log2(worst), worstV);
        within = within && worst <= wex::perlin::kWaveError;
    }
    return within ? 0 : 1;
}
