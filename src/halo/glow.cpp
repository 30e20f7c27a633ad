// Glows and rings: light that depends on the distance from a centre.
#include "halo/canvas.h"

#include <array>

namespace wex::halo {
namespace {

// Brightness around a ring, 0..1: a sum of random waves going 2 to 15
// whole times around, so the pattern closes on itself.
class RingClumps {
  public:
    // Wave k goes k + 2 times around, from 2 to 15 for the 14 waves. Its amplitude is a random
    // 0.3..1 divided by 1 + 0.4k, so faster waves are weaker, and its phase is a random fraction
    // of a turn.
    explicit RingClumps(uint32_t seed) {
        Random random(seed, 0x41c6);
        std::array<double, kWaves> amplitude{}, phase{};
        for (int k = 0; k < kWaves; ++k) {
            amplitude[k] = random.between(0.3, 1.0) / (1 + 0.4 * k);
            phase[k] = random.unit();
        }
        float lo = 1e9f, hi = -1e9f;
        for (int i = 0; i < kSteps; ++i) {
            double sum = 0;
            for (int k = 0; k < kWaves; ++k)
                sum += amplitude[k] * std::sin(kTau * ((k + 2) * i / double(kSteps) + phase[k]));
            table_[i] = static_cast<float>(sum);
            lo = std::min(lo, table_[i]);
            hi = std::max(hi, table_[i]);
        }
        // Stretches the sampled sums so the lowest becomes 0 and the highest 1.
        for (float& v : table_)
            v = (v - lo) / (hi - lo);
    }

    // Takes a position in turns, of any size or sign, keeps its fractional part, and interpolates
    // between table entries. -0.25 becomes 0.75, and t = 768. The next index wraps modulo kSteps,
    // so the last entry blends into the first without a seam.
    float at(double turns) const {
        const double t = (turns - std::floor(turns)) * kSteps;
        const auto i = static_cast<int>(t) % kSteps;
        const auto w = static_cast<float>(t - std::floor(t));
        return table_[i] + (table_[(i + 1) % kSteps] - table_[i]) * w;
    }

  private:
    static constexpr int kWaves = 14;
    static constexpr int kSteps = 1024;
    std::array<float, kSteps> table_{};
};

}  // namespace

void paintGlow(const Layer& layer, const FrameTime&, LightCanvas& canvas) {
    const Placement place(layer, canvas);
    const double radius = layer.number("radius");
    const auto intensity = static_cast<float>(layer.number("intensity"));
    const auto falloff = static_cast<float>(layer.number("falloff"));
    const Rgb colour = layer.colour("colour");
    const double inverse = 1 / radius;
    forEachPixel(canvas, place.box(radius, canvas), place,
                 [&](int32_t x, int32_t y, double p, double q) {
                     const auto t = static_cast<float>(std::sqrt(p * p + q * q) * inverse);
                     // Only pixels inside the radius get light. With t = 0.5 and falloff 2, the
                     // weight is intensity × 0.25.
                     if (t < 1) canvas.add(x, y, colour, intensity * std::pow(1 - t, falloff));
                 });
}

void paintRing(const Layer& layer, const FrameTime& time, LightCanvas& canvas) {
    const Placement place(layer, canvas);
    const double radius = layer.number("radius");
    // A ring is drawn at least kThinnestPixels wide. Intensity is scaled by width / drawn so the
    // total light stays the same: at unit 100, width 0.002 is drawn as 0.007, at 2/7 of the
    // brightness.
    const double drawn = std::max(layer.number("width"), kThinnestPixels / canvas.unit());
    const auto intensity =
        static_cast<float>(layer.number("intensity") * layer.number("width") / drawn);
    const auto clumps = static_cast<float>(layer.number("clumps"));
    const Rgb colour = layer.colour("colour");
    const RingClumps around(static_cast<uint32_t>(layer.whole("seed")));
    const double turned = layer.number("turn") / 360 * time.streaks;
    // The Gaussian is cut at three drawn widths, where exp(-9) is about 0.0001, and the pixel box
    // is grown by the same reach so the whole band is covered.
    const double reach = 3 * drawn;
    forEachPixel(canvas, place.box(radius + reach, canvas), place,
                 [&](int32_t x, int32_t y, double p, double q) {
                     const double off = std::sqrt(p * p + q * q) - radius;
                     if (std::abs(off) >= reach) return;
                     float v =
                         intensity * static_cast<float>(std::exp(-(off * off) / (drawn * drawn)));
                     if (clumps > 0) {
                         // atan2 / τ gives a position in turns from -0.5 to 0.5. Subtracting
                         // `turned` rotates the clumps over time, and at() wraps whatever results.
                         const float n = around.at(std::atan2(q, p) / kTau - turned);
                         // With n in 0..1, the factor runs from 1 - clumps up to 1 + 1.2 × clumps.
                         // Squaring n leaves most of the ring dim and gathers the light into a few
                         // bright clumps.
                         v *= 1 - clumps + clumps * 2.2f * n * n;
                     }
                     canvas.add(x, y, colour, v);
                 });
}

}  // namespace wex::halo
