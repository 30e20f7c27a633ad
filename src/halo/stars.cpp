// Star fields: many small soft dots, each drawn over only its own pixels.
#include "halo/canvas.h"
#include "halo/render.h"

#include <string>

namespace wex::halo {
namespace {

struct Star {
    double x, y;   // pixels
    double size;   // pixels, radius at which brightness falls to 1/e
    double spike;  // length of the cross spikes in pixels, 0 for none
    Rgb colour;    // already multiplied by brightness
};

// Colour of a star of temperature t in -1..1: cool stars lean blue, warm ones orange.
Rgb tint(const Rgb& base, double t) {
    const Rgb toward = t < 0 ? Rgb{0.62f, 0.78f, 1.0f} : Rgb{1.0f, 0.70f, 0.42f};
    const auto w = static_cast<float>(std::abs(t));
    return {base.r * (1 + (toward.r - 1) * w), base.g * (1 + (toward.g - 1) * w),
            base.b * (1 + (toward.b - 1) * w)};
}

// The pixels a star touches: its dot out to three sizes, its spikes.
PixelBox starBox(const Star& star, const LightCanvas& canvas) {
    const double drawn = std::max(star.size, kThinnestPixels);
    const double reach = std::max(3 * drawn, star.spike);
    return boxAround(canvas, star.x, star.y, reach, reach);
}

void drawStar(const Star& star, LightCanvas& canvas) {
    const double drawn = std::max(star.size, kThinnestPixels);
    const auto dim = static_cast<float>((star.size / drawn) * (star.size / drawn));
    const PixelBox box = starBox(star, canvas);
    const double spikeWidth = kThinnestPixels * 0.8;
    for (int32_t y = box.y0; y < box.y1; ++y) {
        canvas.stopPoint();
        const double dy = y + 0.5 - star.y;
        for (int32_t x = box.x0; x < box.x1; ++x) {
            const double dx = x + 0.5 - star.x;
            double v = dim * std::exp(-(dx * dx + dy * dy) / (drawn * drawn));
            if (star.spike > 0) {
                const double ax = std::abs(dx) / star.spike, ay = std::abs(dy) / star.spike;
                if (ax < 1)
                    v += 0.5 * (1 - ax) * (1 - ax) *
                         std::exp(-(dy * dy) / (spikeWidth * spikeWidth));
                if (ay < 1)
                    v += 0.5 * (1 - ay) * (1 - ay) *
                         std::exp(-(dx * dx) / (spikeWidth * spikeWidth));
            }
            if (v > 1e-4) canvas.add(x, y, star.colour, static_cast<float>(v));
        }
    }
}

// density counts stars per 2 x 2 units, the area of a square picture.
double starCount(const Layer& layer) {
    const double radius = layer.number("radius");
    return std::round(layer.number("density") * kTau / 2 * radius * radius / 4);
}

// Calls each(star) for every star of the field, in the field's own order.
template <class Each>
void forEachStar(const Layer& layer, const FrameTime& time, const LightCanvas& canvas, Each each) {
    const Point centre = layer.point("centre");
    const double radius = layer.number("radius");
    const double unit = canvas.unit();
    const double small = std::min(layer.number("size_min"), layer.number("size_max"));
    const double large = std::max(layer.number("size_min"), layer.number("size_max"));
    const double spread = 0.5 + 2 * layer.number("concentration");
    const double scatter = layer.number("scatter");
    const double spikes = layer.number("spikes");
    const double twinkle = layer.number("twinkle");
    const double intensity = layer.number("intensity");
    const Rgb colour = layer.colour("colour");
    const auto count = static_cast<int64_t>(starCount(layer));
    Random random(static_cast<uint64_t>(layer.whole("seed")), 0x57a5);
    for (int64_t i = 0; i < count; ++i) {
        // Every star draws the same numbers whether or not it is seen, so
        // moving or resizing the field does not reshuffle it.
        const double distance = radius * std::pow(random.unit(), spread);
        const double heading = kTau * random.unit();
        const double bigness = std::pow(random.unit(), 3);
        const double brightness = intensity * random.between(0.35, 1.0);
        const double temperature = scatter * random.between(-1, 1);
        const int beats = 1 + random.below(3);
        const double phase = random.unit();
        const double size = (small + (large - small) * bigness) * unit;
        const float gain =
            static_cast<float>(brightness) * twinkleGain(twinkle, beats, phase, time.streaks);
        const Rgb c = tint(colour, temperature);
        each(Star{canvas.pixelX(centre.x + distance * std::cos(heading)),
                  canvas.pixelY(centre.y + distance * std::sin(heading)),
                  size,
                  spikes * gain * 12 * size,
                  {c.r * gain, c.g * gain, c.b * gain}});
    }
}

}  // namespace

void paintStars(const Layer& layer, const FrameTime& time, LightCanvas& canvas) {
    // Every value of a field can be in range and the field still ask for
    // more than anyone will wait for (a quarter of a million stars, each as
    // big as the picture). What it would cost is counted before any drawing:
    // the pixels its stars touch.
    const double count = starCount(layer);
    double pixels = 0;
    forEachStar(layer, time, canvas, [&](const Star& star) {
        const PixelBox box = starBox(star, canvas);
        if (!box.empty()) pixels += double(box.x1 - box.x0) * double(box.y1 - box.y0);
    });
    if (pixels > kMaxStarPixels)
        throw WorkRefused("the star field's " + std::to_string(std::llround(count)) +
                          " stars would cover " + std::to_string(std::llround(pixels)) +
                          " pixels, more than the " + std::to_string(std::llround(kMaxStarPixels)) +
                          " a render allows; lower its density or star sizes");
    forEachStar(layer, time, canvas, [&](const Star& star) { drawStar(star, canvas); });
}

}  // namespace wex::halo
