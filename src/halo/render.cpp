/*
 * Renders a light effect. renderLight paints each layer in order onto a LightCanvas through the
 * painter its kind selects, applies the optional noise texture to the sum, and converts the light
 * to byte planes. boxAround and Placement are the shared geometry painters use to turn unit
 * positions into clipped pixel boxes. The canvas checks for a stop before each layer, on every
 * texture row and once before conversion.
 */
#include "halo/render.h"

#include "halo/canvas.h"
#include "pixels/rounding.h"

#include <limits>

namespace wex::halo {

// Returns a half-open pixel box clamped to the canvas. For example, cx 10 with reach 3.2 gives x0
// floor(6.8) = 6 and x1 ceil(13.2) + 1 = 15. A centre wholly off the canvas clamps both ends to
// the same edge, which is an empty box.
PixelBox boxAround(const LightCanvas& canvas, double cx, double cy, double reachX, double reachY) {
    auto cut = [](double v, int32_t limit) {
        return static_cast<int32_t>(std::clamp(v, 0.0, static_cast<double>(limit)));
    };
    return {cut(std::floor(cx - reachX), canvas.width()),
            cut(std::floor(cy - reachY), canvas.height()),
            cut(std::ceil(cx + reachX) + 1, canvas.width()),
            cut(std::ceil(cy + reachY) + 1, canvas.height())};
}

Placement::Placement(const Layer& layer, const LightCanvas& canvas)
    : Placement(layer.point("centre"), layer.number("aspect"), layer.number("angle"), canvas) {}

Placement::Placement(Point centre, double aspect, double angleDegrees, const LightCanvas& canvas)
    : cx_(canvas.pixelX(centre.x)),
      cy_(canvas.pixelY(centre.y)),
      unit_(canvas.unit()),
      cos_(std::cos(angleDegrees * kTau / 360)),
      sin_(std::sin(angleDegrees * kTau / 360)),
      aspect_(aspect) {}

PixelBox Placement::box(double radius, const LightCanvas& canvas) const {
    // Half extents of the turned ellipse with half axes radius and radius * aspect.
    const double a = radius * unit_, b = radius * aspect_ * unit_;
    // This is the extent of an ellipse with half axes a and b turned by the angle. At angle 0 it
    // is a across and b down, and at 90 degrees the two swap.
    const double reachX = std::hypot(a * cos_, b * sin_), reachY = std::hypot(a * sin_, b * cos_);
    return boxAround(canvas, cx_, cy_, reachX, reachY);
}

Bounds Placement::visible(double radius, const LightCanvas& canvas) const {
    constexpr double kFar = std::numeric_limits<double>::infinity();
    Bounds b{kFar, kFar, -kFar, -kFar};
    for (int32_t x : {0, canvas.width()}) {
        for (int32_t y : {0, canvas.height()}) {
            double along, across;
            // The along and across values local gives for the four canvas corners bound what is
            // seen. Clamping them to the radius keeps only what the layer reaches, and no overlap
            // gives an all-zero box.
            local(x, y, along, across);
            b = {std::min(b.u0, along), std::min(b.v0, across), std::max(b.u1, along),
                 std::max(b.v1, across)};
        }
    }
    b = {std::max(b.u0, -radius), std::max(b.v0, -radius), std::min(b.u1, radius),
         std::min(b.v1, radius)};
    if (b.u0 > b.u1 || b.v0 > b.v1) return {0, 0, 0, 0};
    return b;
}

namespace {

using Painter = void (*)(const Layer&, const FrameTime&, LightCanvas&);

Painter painterOf(LayerKind kind) {
    switch (kind) {
        case LayerKind::Glow:
            return paintGlow;
        case LayerKind::Ring:
            return paintRing;
        case LayerKind::Rays:
            return paintRays;
        case LayerKind::Streaks:
            return paintStreaks;
        case LayerKind::Stars:
            return paintStars;
        case LayerKind::Nebula:
            return paintNebula;
        case LayerKind::Spiral:
            return paintSpiral;
    }
    // Reached only for a kind value outside the listed enumerators.
    return paintGlow;
}

constexpr uint32_t kTextureSeed = 0x5eed;

// How a noise value n (about 0..1) scales the light for each kind, at amount a.
float grainGain(float n, float a) {
    // Grain and cloud gains are 1 at n = 0.5 and swing by up to 0.8a and 1.2a either way.
    return 1 + a * 0.8f * (2 * n - 1);
}
float cloudGain(float n, float a) {
    return 1 + a * 1.2f * (2 * n - 1);
}
float turbulenceGain(float n, float a) {
    // vein is 1 at n = 0.5 and 0 once n is below 0.3 or above 0.7. Light away from the veins drops
    // to 1 - 0.6a, and on them it rises to 1 + 1.4a.
    const float vein = std::pow(1 - std::min(1.0f, std::abs(2 * n - 1) * 2.5f), 3.0f);
    return 1 - 0.6f * a + 2.0f * a * vein;
}
float sparkleGain(float n, float a) {
    // Only n above 0.72 glints, and the cube keeps glints rare and sharp, reaching 1 + 8a at n =
    // 1.
    const float glint = std::max(0.0f, (n - 0.72f) / 0.28f);
    return 1 + a * 8.0f * glint * glint * glint;
}

template <typename Noise, typename Gain>
void shapeLight(LightCanvas& canvas, const Noise& noise, Gain gain, float amount) {
    // u holds each pixel column's centre in units and is reused on every row; v is the row's
    // centre. Negative gains, such as grain once a exceeds 1.25, are cut to 0. Every channel is
    // multiplied, so black stays black.
    const int n = canvas.width();
    std::vector<float> u(n), v(n), texture(n);
    for (int k = 0; k < n; ++k)
        u[k] = static_cast<float>((k + 0.5) / canvas.unit());
    for (int32_t y = 0; y < canvas.height(); ++y) {
        canvas.stopPoint();
        std::fill(v.begin(), v.end(), static_cast<float>((y + 0.5) / canvas.unit()));
        noise.sampleRow(u.data(), v.data(), n, texture.data());
        for (int32_t x = 0; x < n; ++x) {
            Rgb& p = canvas.at(x, y);
            const float g = std::max(0.0f, gain(texture[x], amount));
            p = {p.r * g, p.g * g, p.b * g};
        }
    }
}

void applyTexture(LightCanvas& canvas, const RenderRequest& request) {
    const float a = request.noiseAmount;
    // !(a > 0) also turns away a NaN amount.
    if (request.noise == NoiseKind::None || !(a > 0)) return;
    const double unit = canvas.unit();
    const Bounds all{0, 0, canvas.width() / unit, canvas.height() / unit};
    const double t = request.noiseCycles;
    switch (request.noise) {
        case NoiseKind::Grain:
            // Grain takes one lattice cell per pixel, while sparkle cells are 1.5 pixels wide and
            // turned 0.5 radians. Passing unit as pixelsPerUnit drops fractal octaves finer than a
            // pixel.
            return shapeLight(canvas, NoiseOctave(kTextureSeed, 0, unit, 0, all, t, 5), grainGain,
                              a);
        case NoiseKind::Clouds:
            return shapeLight(canvas, FractalNoise({kTextureSeed, 0.35, 4, 0.5}, all, unit, t),
                              cloudGain, a);
        case NoiseKind::Turbulence:
            return shapeLight(canvas, FractalNoise({kTextureSeed, 0.6, 5, 0.55}, all, unit, t),
                              turbulenceGain, a);
        case NoiseKind::Sparkle:
            return shapeLight(canvas, NoiseOctave(kTextureSeed, 1, unit / 1.5, 0.5, all, t, 7),
                              sparkleGain, a);
        case NoiseKind::None:
            return;
    }
}

RgbPlanes toBytes(LightCanvas& canvas, const RenderRequest& request) {
    RgbPlanes out{Plane(canvas.width(), canvas.height()), Plane(canvas.width(), canvas.height()),
                  Plane(canvas.width(), canvas.height())};
    // Each channel gain is folded into the 255 scale once, outside the pixel loop.
    const float r = request.red * 255, g = request.green * 255, b = request.blue * 255;
    for (int32_t y = 0; y < canvas.height(); ++y) {
        uint8_t* pr = out.r.row(y);
        uint8_t* pg = out.g.row(y);
        uint8_t* pb = out.b.row(y);
        for (int32_t x = 0; x < canvas.width(); ++x) {
            const Rgb& p = canvas.at(x, y);
            pr[x] = roundClampByte(p.r * r);
            pg[x] = roundClampByte(p.g * g);
            pb[x] = roundClampByte(p.b * b);
        }
    }
    return out;
}

}  // namespace

RgbPlanes renderLight(const LightEffect& effect, const RenderRequest& request,
                      std::stop_token stop) {
    LightCanvas canvas(request.width, request.height, std::move(stop));
    // The noise time and the turning and twinkling time reach the painters separately.
    const FrameTime time{request.noiseCycles, request.streakCycles};
    for (const Layer& layer : effect.layers) {
        canvas.stopPoint();
        painterOf(layer.kind)(layer, time, canvas);
    }
    applyTexture(canvas, request);
    canvas.stopPoint();
    return toBytes(canvas, request);
}

}  // namespace wex::halo
