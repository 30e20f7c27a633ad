// Rays and streaks: thin tapering lines from a centre, drawn row by row over
// only the pixels each line can reach.
#include "halo/canvas.h"

namespace wex::halo {
namespace {

// One line in pixels. Rays run from the centre out to `length`; streaks run
// through the centre to `length` on both sides.
struct Line {
    double cx, cy, dx, dy;  // centre and unit direction
    double length, width;   // width where the line starts
    float brightness;
};

struct LineLook {
    Rgb colour;
    double taper;
    float falloff;
    bool bothSides;
};

// Narrows [lo, hi] to the x for which slope * x + offset lies within [a, b].
void keepWithin(double& lo, double& hi, double slope, double offset, double a, double b) {
    if (std::abs(slope) < 1e-12) {
        if (offset < a || offset > b) hi = lo - 1;
        return;
    }
    const double x1 = (a - offset) / slope, x2 = (b - offset) / slope;
    lo = std::max(lo, std::min(x1, x2));
    hi = std::min(hi, std::max(x1, x2));
}

void drawLine(const Line& line, const LineLook& look, LightCanvas& canvas) {
    const double reach = 3 * std::max(line.width, kThinnestPixels);
    const double start = look.bothSides ? -line.length : 0;
    const double ax = line.cx + start * line.dx, bx = line.cx + line.length * line.dx;
    const double ay = line.cy + start * line.dy, by = line.cy + line.length * line.dy;
    const PixelBox box = boxAround(canvas, (ax + bx) / 2, (ay + by) / 2,
                                   std::abs(bx - ax) / 2 + reach, std::abs(by - ay) / 2 + reach);
    for (int32_t y = box.y0; y < box.y1; ++y) {
        canvas.stopPoint();
        const double ry = y + 0.5 - line.cy;
        // Along and across the line, both linear in the pixel's x.
        double lo = box.x0 + 0.5 - line.cx, hi = box.x1 - 0.5 - line.cx;
        keepWithin(lo, hi, line.dx, ry * line.dy, start, line.length);
        keepWithin(lo, hi, -line.dy, ry * line.dx, -reach, reach);
        const auto first = static_cast<int32_t>(std::ceil(lo + line.cx - 0.5));
        const auto last = static_cast<int32_t>(std::floor(hi + line.cx - 0.5));
        for (int32_t x = std::max(first, box.x0); x <= std::min(last, box.x1 - 1); ++x) {
            const double rx = x + 0.5 - line.cx;
            const double t = std::abs(rx * line.dx + ry * line.dy) / line.length;
            const double across = ry * line.dx - rx * line.dy;
            if (t >= 1) continue;
            const double width = line.width * (1 - look.taper * t);
            const double drawn = std::max(width, kThinnestPixels);
            const double fade = std::pow(1 - t, look.falloff) * width / drawn;
            canvas.add(x, y, look.colour,
                       line.brightness * static_cast<float>(fade * std::exp(-(across * across) /
                                                                            (drawn * drawn))));
        }
    }
}

void paintLines(const Layer& layer, const FrameTime& time, LightCanvas& canvas, bool bothSides) {
    const LineLook look{layer.colour("colour"), layer.number("taper"),
                        static_cast<float>(layer.number("falloff")), bothSides};
    const auto count = static_cast<int>(layer.whole("count"));
    const double spread = layer.number("spread");
    const double randomness = layer.number("randomness");
    const double twinkle = layer.number("twinkle");
    const double gap = spread / count;
    // A full circle spaces rays evenly all round; an arc spaces them within it.
    const double first = layer.number("angle") + layer.number("turn") * time.streaks +
                         (spread >= 360 ? 0 : gap / 2 - spread / 2);
    const Point centre = layer.point("centre");
    const double unit = canvas.unit();
    Random random(static_cast<uint64_t>(layer.whole("seed")), 0x2a15);
    for (int i = 0; i < count; ++i) {
        const double jitter = random.between(-0.5, 0.5) * gap * randomness;
        const double shorter = random.unit() * randomness * 0.7;
        const double dimmer = random.unit() * randomness * 0.6;
        const int beats = 1 + random.below(3);
        const double phase = random.unit();
        const double radians = (first + i * gap + jitter) * kTau / 360;
        const Line line{canvas.pixelX(centre.x),
                        canvas.pixelY(centre.y),
                        std::cos(radians),
                        std::sin(radians),
                        layer.number("length") * (1 - shorter) * unit,
                        layer.number("width") * unit,
                        static_cast<float>(layer.number("intensity") * (1 - dimmer)) *
                            twinkleGain(twinkle, beats, phase, time.streaks)};
        drawLine(line, look, canvas);
    }
}

}  // namespace

void paintRays(const Layer& layer, const FrameTime& time, LightCanvas& canvas) {
    paintLines(layer, time, canvas, false);
}

void paintStreaks(const Layer& layer, const FrameTime& time, LightCanvas& canvas) {
    paintLines(layer, time, canvas, true);
}

}  // namespace wex::halo
