#include "host/model/demo_data.h"

#include <cmath>
#include <numbers>

#include "host/model/host_model.h"
#include "pixels/rounding.h"

namespace wex::host::demo {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct Rgb {
    float r, g, b;
};

Rgb mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

float clamp01(float v) {
    return clampTo(v, 0.0f, 1.0f);
}

float smoothstep(float lo, float hi, float v) {
    const float t = clamp01((v - lo) / (hi - lo));
    return t * t * (3 - 2 * t);
}

// How much of a pixel lies inside a shape, from its signed distance (negative inside).
float coverage(float distance) {
    return clamp01(0.5f - distance);
}

// Colour at t in 0..1 along evenly spaced stops.
Rgb ramp(std::initializer_list<Rgb> stops, float t) {
    const auto* s = stops.begin();
    const float at = clamp01(t) * static_cast<float>(stops.size() - 1);
    const auto i = std::min(static_cast<size_t>(at), stops.size() - 2);
    return mix(s[i], s[i + 1], at - static_cast<float>(i));
}

Rgb hsv(float hue, float saturation, float value) {
    auto channel = [&](float n) {
        const float k = std::fmod(n + hue * 6, 6.0f);
        return value * (1 - saturation * clamp01(std::min(k, 4 - k)));
    };
    return {channel(5) * 255, channel(3) * 255, channel(1) * 255};
}

struct Rgba {
    Rgb colour;
    float alpha;  // 0..1
};

// A w x h picture from a function of the pixel centre; spare column and row stay 0.
template <typename F>
PlaneSet paint(int32_t w, int32_t h, F pixel) {
    PlaneSet out(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const Rgba p = pixel(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            out.r(x, y) = roundClampByte(p.colour.r);
            out.g(x, y) = roundClampByte(p.colour.g);
            out.b(x, y) = roundClampByte(p.colour.b);
            out.a(x, y) = roundClampByte(p.alpha * 255);
        }
    return out;
}

// ---- The landscape

constexpr float kHorizon = 330;
constexpr float kShore = 400;

float farRidge(float x) {
    return 300 - 38 * std::sin(x * 0.011f + 1) - 16 * std::sin(x * 0.037f);
}
float nearRidge(float x) {
    return 352 - 44 * std::sin(x * 0.0075f + 2.4f) - 12 * std::sin(x * 0.05f + 0.3f);
}

// The dusk landscape in the coordinates of a 640 x 480 picture, at one moment:
// where the sun stands, how far the boat has sailed and the balloons risen.
// Edges are smoothed over one pixel of the picture it is drawn into, `pixel`
// landscape units wide.
struct Dusk {
    float pixel = 1;
    float sunY = 280;
    float boatX = 0;
    float rise = 0;

    float edge(float distance) const { return coverage(distance / pixel); }

    Rgb sky(float x, float y) const {
        Rgb c = ramp({{28, 24, 78}, {92, 48, 126}, {196, 84, 120}, {250, 160, 92}}, y / kHorizon);
        const float sun = std::hypot(x - 450, y - sunY);
        const float glow = std::exp(-sun / 90) * 0.8f;
        c = mix(c, {255, 214, 150}, glow);
        return mix(c, {255, 238, 190}, edge(sun - 46));
    }

    Rgb land(float x, float y, Rgb above) const {
        const Rgb far = mix({118, 70, 120}, {70, 44, 92}, smoothstep(250, kShore, y));
        Rgb c = mix(above, far, edge(farRidge(x) - y));
        const Rgb near = mix({34, 78, 84}, {14, 36, 48}, smoothstep(300, kShore, y));
        return mix(c, near, edge(nearRidge(x) - y));
    }

    Rgb lake(float x, float y) const {
        const float ripple = 3 * std::sin(y * 0.9f + x * 0.02f);
        const Rgb mirrored = land(x + ripple, 2 * kShore - y, sky(x + ripple, 2 * kShore - y));
        return mix(mix(mirrored, {20, 24, 60}, 0.35f), {10, 12, 34},
                   smoothstep(kShore, 480, y) * 0.6f);
    }

    // A balloon: a disc lit from the upper left.
    Rgb balloon(Rgb c, float x, float y, float cx, float cy, float r, Rgb tint) const {
        cy -= rise;
        const float light =
            clamp01(1 - std::hypot(x - (cx - r / 3), y - (cy - r / 3)) / (1.4f * r));
        return mix(c, mix(tint, {255, 250, 240}, light * light * 0.8f),
                   edge(std::hypot(x - cx, y - cy) - r) * 0.92f);
    }

    // A sailing boat: a triangular sail beside its mast over a dark hull. Each
    // shape is the intersection of half-planes, its distance the largest of theirs.
    Rgb boat(Rgb c, float x, float y) const {
        x -= boatX;
        const float slope = ((x - 236) * -60 + (y - 370) * -36) / 69.97f;  // the sail's long edge
        c = mix(c, {242, 232, 214}, edge(std::max({x - 236, y - 430, slope})));
        const float depth = y - 432;
        const float hull = std::max({-depth, depth - 12, 188 + depth - x, x - 262 + depth});
        return mix(c, {40, 22, 30}, edge(hull));
    }

    Rgb at(float x, float y) const {
        Rgb c = y < kShore ? land(x, y, sky(x, y)) : lake(x, y);
        c = balloon(c, x, y, 120, 110, 34, {212, 60, 72});
        c = balloon(c, x, y, 205, 170, 22, {40, 170, 170});
        c = balloon(c, x, y, 560, 90, 16, {236, 190, 60});
        return boat(c, x, y);
    }
};

}  // namespace

PlaneSet picture() {
    constexpr int kCells = kSheetAcross * kSheetDown;
    constexpr float kScale = 640.0f / kSheetCellWidth;  // landscape units per pixel
    return paint(kSheetAcross * kSheetCellWidth, kSheetDown * kSheetCellHeight,
                 [](float x, float y) {
                     const int column = static_cast<int>(x) / kSheetCellWidth;
                     const int row = static_cast<int>(y) / kSheetCellHeight;
                     // The sun sets and the boat sails on from one cell to the next.
                     const float t = static_cast<float>(row * kSheetAcross + column) / kCells;
                     const Dusk scene{kScale, 250 + 110 * t, 260 * t, 120 * t};
                     return Rgba{scene.at((x - column * kSheetCellWidth) * kScale,
                                          (y - row * kSheetCellHeight) * kScale),
                                 1};
                 });
}

PlaneSet brush() {
    return paint(64, 64, [](float x, float y) {
        // Two discs for the lobes over a triangle for the point; the union's
        // distance is the smallest of the parts'.
        const float lobes =
            std::min(std::hypot(x - 21.5f, y - 23), std::hypot(x - 42.5f, y - 23)) - 14;
        const float left = (-30 * (x - 8) + 24 * (y - 27)) / 38.42f;   // lower left edge
        const float right = (30 * (x - 56) + 24 * (y - 27)) / 38.42f;  // lower right edge
        const float point = std::max({left, right, 27 - y});
        const float inside = coverage(std::min(lobes, point));
        const Rgb colour =
            mix({255, 92, 110}, {178, 16, 48}, smoothstep(8, 58, y + 0.3f * (x - 32)));
        return Rgba{colour, inside};
    });
}

FrameStackSet animBrush() {
    constexpr int32_t kFrames = 30;
    FrameStackSet frames(64, 64, kFrames - 1);
    for (int32_t f = 0; f < kFrames; ++f) {
        const float phase = static_cast<float>(f) / kFrames;
        // One point's turn (72 degrees) per loop, so the last frame leads back to the first.
        const float turn = phase * 2 * kPi / 5;
        const float size = 22 * (1 + 0.12f * std::sin(phase * 2 * kPi));
        const PlaneSet frame = paint(64, 64, [&](float x, float y) {
            const float d = std::hypot(x - 32, y - 32);
            const float k =
                0.5f + 0.5f * std::cos(5 * (std::atan2(y - 32, x - 32) - turn) - kPi / 2);
            const float edge = size * (0.45f + 0.55f * k * std::sqrt(k));
            const float inside = clamp01((edge - d) / 2.5f + 0.5f);
            const float glow =
                0.4f * std::exp(-std::max(d - edge, 0.0f) / 4) * (1 - smoothstep(26, 31, d));
            const Rgb colour = mix(hsv(phase + d / 200, 0.8f, 1), {255, 255, 255},
                                   0.6f * (1 - smoothstep(0, 0.6f, d / edge)));
            return Rgba{colour, std::max(inside, glow)};
        });
        for (int c = 0; c < 4; ++c)
            frames.channel(c).setFrame(f, frame.channel(c));
    }
    return frames;
}

std::array<Plane, 8> gradients() {
    const std::initializer_list<Rgb> stops[8] = {
        {{0, 0, 0}, {255, 255, 255}},                                               // grey
        {{0, 0, 0}, {128, 16, 8}, {236, 96, 16}, {255, 210, 60}, {255, 255, 230}},  // fire
        {{6, 14, 60}, {10, 90, 130}, {60, 190, 180}, {230, 250, 245}},              // ocean
        {{40, 20, 90}, {170, 50, 130}, {245, 120, 70}, {255, 215, 110}},            // sunset
        {{16, 40, 18}, {80, 110, 30}, {160, 200, 90}, {245, 240, 200}},             // forest
        {{230, 40, 40},
         {240, 220, 40},
         {50, 200, 70},
         {40, 200, 220},
         {60, 70, 230},
         {210, 60, 210}},
        {{0, 0, 0}, {150, 70, 40}, {230, 150, 100}, {255, 225, 200}},       // copper
        {{10, 30, 110}, {90, 160, 230}, {200, 235, 255}, {255, 255, 255}},  // ice
    };
    std::array<Plane, 8> out;
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = Plane(255, 2);
        for (int32_t x = 0; x <= 255; ++x) {
            const Rgb c = ramp(stops[i], static_cast<float>(x) / 255);
            out[i](x, 0) = roundClampByte(c.r);
            out[i](x, 1) = roundClampByte(c.g);
            out[i](x, 2) = roundClampByte(c.b);
        }
    }
    return out;
}

namespace {

// Value noise in -1..1 on a lattice that repeats after periodX by periodY cells.
float latticeNoise(float x, float y, int periodX, int periodY) {
    auto value = [=](int ix, int iy) {
        uint32_t h = static_cast<uint32_t>((ix % periodX + periodX) % periodX) * 374761393u +
                     static_cast<uint32_t>((iy % periodY + periodY) % periodY) * 668265263u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 32767.5f - 1;
    };
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    const float fx = smoothstep(0, 1, x - ix), fy = smoothstep(0, 1, y - iy);
    const float top = value(ix, iy) + (value(ix + 1, iy) - value(ix, iy)) * fx;
    const float bottom = value(ix, iy + 1) + (value(ix + 1, iy + 1) - value(ix, iy + 1)) * fx;
    return top + (bottom - top) * fy;
}

}  // namespace

Plane paperBump() {
    constexpr int32_t kSize = 128;
    Plane bump(kSize, kSize);
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x) {
            float v = 0;
            float weight = 0.5f;
            for (int cell : {16, 8, 4, 2}) {  // coarse lumps down to fine grain
                v += weight *
                     latticeNoise(float(x) / cell, float(y) / cell, kSize / cell, kSize / cell);
                weight *= 0.6f;
            }
            // Long fibres across the sheet.
            v += 0.2f * latticeNoise(float(x) / 32, float(y) / 2, kSize / 32, kSize / 2);
            bump(x, y) = roundClampByte(128 + 110 * v);
        }
    return bump;
}

codec::RgbaImage wallpaper() {
    codec::RgbaImage tile(64, 64);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            const bool line = (x + y) % 16 < 2;
            const uint8_t shade[] = {uint8_t(line ? 54 : 40), uint8_t(line ? 50 : 38),
                                     uint8_t(line ? 58 : 44), 255};
            std::copy(std::begin(shade), std::end(shade), tile.pixel(x, y));
        }
    return tile;
}

void load(HostModel& model) {
    model.setPicture(picture());
    model.setBrush(brush());
    model.Wex_ActivateCustomBrush();
    model.setAnimBrush(animBrush());
}

}  // namespace wex::host::demo
