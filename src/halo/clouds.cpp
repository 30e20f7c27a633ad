// Nebulae and spiral galaxies: light shaped by fractal noise.
#include "halo/canvas.h"

namespace wex::halo {
namespace {

// Reads the layer's "seed" setting as 32 bits; paintNebula XORs it with two constants so that its
// three noises differ from one another yet all follow the one seed.
uint32_t seedOf(const Layer& layer) {
    return static_cast<uint32_t>(layer.whole("seed"));
}

// Brightness of an envelope that is 1 in the middle and 0 at the rim.
float envelope(float fromMiddle, float falloff) {
    // Falls as a power of the distance left to the rim: fromMiddle 0.5 with falloff 2 gives 0.25,
    // and anything at or past 1 gives 0, so pixels beyond the rim add no light.
    return fromMiddle < 1 ? std::pow(1 - fromMiddle, falloff) : 0.0f;
}

// Samples a slowly changing noise at every kStep-th point of a row and
// fills in between linearly: the stirring noises change over dozens of
// pixels, so this loses nothing visible and saves most of their cost.
class CoarseRow {
  public:
    // One slot for every kStep-th pixel, plus the row's last pixel, plus one spare. For n = 10
    // that is 10 / 4 + 2 = 4 slots, filled by pixels 0, 4, 8 and 9.
    explicit CoarseRow(int n) : u_(n / kStep + 2), v_(u_.size()), value_(u_.size()) {}

    // Needs 1 ≤ n ≤ the n given to the constructor, because u[n - 1] is read and the sample
    // vectors are sized from it. Output is written from out[0], whatever row offset the inputs
    // had.
    void sample(const FractalNoise& noise, const float* u, const float* v, int n, float* out) {
        int m = 0;
        for (int k = 0; k < n; k += kStep, ++m)
            u_[m] = u[k], v_[m] = v[k];
        // The row's last pixel is always sampled, so the tail after the last multiple of kStep is
        // interpolated towards a real value rather than extended from the one before.
        u_[m] = u[n - 1], v_[m] = v[n - 1];
        noise.sampleRow(u_.data(), v_.data(), m + 1, value_.data());
        for (int k = 0; k < n; ++k) {
            const int i = k / kStep;
            // The final span can be shorter than kStep. With n = 10 and k = 9: i = 2, span =
            // min(4, 9 - 8) = 1, w = 1, giving value_[3], the sample taken at pixel 9. With n = 1,
            // span is 0 and w is 0, so the single sample is used as it stands.
            const int span = std::min(kStep, n - 1 - i * kStep);
            const float w = span > 0 ? static_cast<float>(k - i * kStep) / span : 0.0f;
            out[k] = value_[i] + (value_[i + 1] - value_[i]) * w;
        }
    }

  private:
    static constexpr int kStep = 4;
    std::vector<float> u_, v_, value_;
};

}  // namespace

// For each row, this converts pixels to layer coordinates and keeps only the run inside the
// radius. Two coarse noises then shift each point, the detail noise is read at the shifted points,
// and the result is thresholded by density and faded towards the rim.
void paintNebula(const Layer& layer, const FrameTime& time, LightCanvas& canvas) {
    const Placement place(layer, canvas);
    const double radius = layer.number("radius");
    const PixelBox box = place.box(radius, canvas);
    if (box.empty()) return;
    const double scale = layer.number("scale");
    // "warp" is given in multiples of the noise scale. The pushes below move a sample point by at
    // most this many units along each axis.
    const auto warp = static_cast<float>(layer.number("warp") * scale);
    const Bounds near = place.visible(radius, canvas);
    const double unit = canvas.unit();
    // The detail noise is given the visible bounds grown by warp, because warped sample points can
    // land that far outside them.
    const FractalNoise clouds(
        {seedOf(layer), scale, static_cast<int>(layer.whole("octaves")), layer.number("roughness")},
        grown(near, warp), unit, time.noise);
    // Two coarse noises push the sample point about, stirring the clouds into wisps.
    const FractalNoise pushU({seedOf(layer) ^ 0x1234567U, scale, 2, 0.5}, near, unit, time.noise);
    const FractalNoise pushV({seedOf(layer) ^ 0x7654321U, scale, 2, 0.5}, near, unit, time.noise);
    // density 0.3 gives threshold 0.7 and spread 0.3, so a noise value of 0.85 becomes (0.85 -
    // 0.7) / 0.3 = 0.5. Density at or below 0.05 falls back to a spread of 0.05, keeping the
    // divisor away from zero.
    const auto threshold = static_cast<float>(1 - layer.number("density"));
    const float spread = std::max(1 - threshold, 0.05f);
    const auto falloff = static_cast<float>(layer.number("falloff"));
    const auto intensity = static_cast<float>(layer.number("intensity"));
    const ColourRamp ramp = layer.ramp("ramp");
    const auto inverse = static_cast<float>(1 / radius);
    const int n = box.x1 - box.x0;
    // p and q hold the whole box row and are indexed from `first`. wu, wv and dense hold only the
    // run and start at 0.
    std::vector<float> p(n), q(n), wu(n), wv(n), dense(n);
    CoarseRow coarse(n);
    for (int32_t y = box.y0; y < box.y1; ++y) {
        canvas.stopPoint();
        place.localRow(box.x0, y, n, p.data(), q.data());
        const auto [first, last] = runWithin(p.data(), q.data(), n, radius);
        const int count = last - first;
        if (count <= 0) continue;
        coarse.sample(pushU, &p[first], &q[first], count, wu.data());
        coarse.sample(pushV, &p[first], &q[first], count, wv.data());
        for (int k = 0; k < count; ++k) {
            // Turns each push sample into an offset around zero: a value of 0 or 1 moves the point
            // by -warp or +warp, and 0.5 leaves it in place.
            wu[k] = p[first + k] + warp * 2 * (wu[k] - 0.5f);
            wv[k] = q[first + k] + warp * 2 * (wv[k] - 0.5f);
        }
        clouds.sampleRow(wu.data(), wv.data(), count, dense.data());
        for (int k = 0; k < count; ++k) {
            const float u = p[first + k], v = q[first + k];
            const float shape = envelope(std::sqrt(u * u + v * v) * inverse, falloff);
            // b picks the colour from the ramp as well as deciding whether the pixel is lit, so
            // the ramp's colours carry the cloud's brightness, and intensity scales them all
            // alike.
            const float b = std::clamp((dense[k] - threshold) / spread, 0.0f, 1.0f) * shape;
            if (b > 0) canvas.add(box.x0 + first + k, y, ramp.at(b), intensity);
        }
    }
}

// Draws a spiral galaxy. Brightness is an arm pattern in the angle around the centre, winding more
// towards the rim and turning over time. It is broken into clumps by noise, lifted by haze, faded
// by the rim envelope, and coloured by distance from the centre.
void paintSpiral(const Layer& layer, const FrameTime& time, LightCanvas& canvas) {
    const Placement place(layer, canvas);
    const double radius = layer.number("radius");
    const PixelBox box = place.box(radius, canvas);
    if (box.empty()) return;
    const FractalNoise knots({seedOf(layer), layer.number("scale"), 4, 0.55},
                             place.visible(radius, canvas), canvas.unit(), time.noise);
    const auto arms = static_cast<float>(layer.whole("arms"));
    const auto twist = static_cast<float>(kTau * layer.number("twist"));
    // "turn" is in degrees per streak cycle: turn 90 at time.streaks 0.5 gives 45 degrees, or π/4
    // radians.
    const auto turned = static_cast<float>(layer.number("turn") * time.streaks * kTau / 360);
    // A larger exponent narrows the arms: width 0.5 gives sharpness 3, and width 1.5 gives 1.
    const auto sharpness = static_cast<float>(1.5 / layer.number("width"));
    const auto haze = static_cast<float>(layer.number("haze"));
    const auto clumps = static_cast<float>(layer.number("clumps"));
    const auto falloff = static_cast<float>(layer.number("falloff"));
    const auto intensity = static_cast<float>(layer.number("intensity"));
    const ColourRamp ramp = layer.ramp("ramp");
    const auto inverse = static_cast<float>(1 / radius);
    const int n = box.x1 - box.x0;
    std::vector<float> p(n), q(n), knot(n);
    for (int32_t y = box.y0; y < box.y1; ++y) {
        canvas.stopPoint();
        place.localRow(box.x0, y, n, p.data(), q.data());
        const auto [first, last] = runWithin(p.data(), q.data(), n, radius);
        if (last <= first) continue;
        // Unlike paintNebula, knot is written at the same indices as p and q, starting at `first`.
        knots.sampleRow(&p[first], &q[first], last - first, &knot[first]);
        for (int k = first; k < last; ++k) {
            const float s = std::sqrt(p[k] * p[k] + q[k] * q[k]) * inverse;
            const float shape = envelope(s, falloff);
            if (shape <= 0) continue;
            // Arms wind further round the further out they reach.
            const float heading = std::atan2(q[k], p[k]) - turned - twist * std::sqrt(s);
            // The cosine term lies in 0..1 and peaks `arms` times per turn. Raising it to
            // `sharpness` keeps the peaks at 1 and deepens the gaps between them.
            float arm = std::pow(0.5f + 0.5f * std::cos(arms * heading), sharpness);
            // clumps 0 leaves the arm unchanged. clumps 1 scales it by 2 × knot, so a knot value
            // of 0.5 is neutral. Negative factors are clamped to 0.
            arm *= std::max(0.0f, 1 - clumps + clumps * 2 * knot[k]);
            const float light = haze + (1 - haze) * arm;
            // The colour comes from the ramp at the distance from the centre, and the brightness
            // from the weight.
            canvas.add(box.x0 + k, y, ramp.at(s), intensity * shape * light);
        }
    }
}

}  // namespace wex::halo
