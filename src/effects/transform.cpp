#include "effects/transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/families.h"
#include "filterlib/filterlib.h"
#include "pixels/rounding.h"

namespace wex {

namespace {

// Where one pixel of the globe samples the source: a position inside the
// picture and how much the rim brightens it (m = 255 at the centre).
struct GlobeSample {
    int32_t x0, y0;
    float fx, fy;
    float m;
};

// The disc's weight at (dx, dy) from the centre: positive inside, at most 255.
float globeWeight(int32_t dx, int32_t dy, float radius) {
    const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
    const double r = d / radius;
    return static_cast<float>((1 - r * r) * 255);
}

GlobeSample globeSample(int32_t dx, int32_t dy, int32_t cx, int32_t cy, float m, int32_t W,
                        int32_t H) {
    const float s = m / 255;
    const float sx = std::clamp(s * static_cast<float>(dx) + static_cast<float>(cx), 0.0f,
                                static_cast<float>(W - 1));
    const float sy = std::clamp(static_cast<float>(cy) + static_cast<float>(dy) * s, 0.0f,
                                static_cast<float>(H - 1));
    // Both are limited to 0 or more, where truncation is the floor.
    const auto x0 = static_cast<int32_t>(sx), y0 = static_cast<int32_t>(sy);
    return {x0, y0, sx - static_cast<float>(x0), sy - static_cast<float>(y0), m};
}

// The bilinear sample of one plane (rows of stride bytes), brightened towards the rim.
uint8_t globeColor(const uint8_t* plane, ptrdiff_t stride, const GlobeSample& g) {
    const uint8_t* p = plane + g.y0 * stride + g.x0;
    const float fx = g.fx, fy = g.fy;
    const float top = (1 - fx) * p[0] + fx * p[1];
    const float bottom = (1 - fx) * p[stride] + fx * p[stride + 1];
    const int32_t v = roundEven(bottom * fy + top * (1 - fy));
    return static_cast<uint8_t>(std::min(roundEven((255 - g.m) / 4 + static_cast<float>(v)), 255));
}

}  // namespace

void transformFrame(EffectFrame& f, float shiftX, float shiftY, float scale, float angle) {
    filterlib::GoodTransform_32(f.S.r.data(), f.S.g.data(), f.S.b.data(), f.S.a.data(),
                                f.D.r.data(), f.D.g.data(), f.D.b.data(), f.D.a.data(), f.W, f.H,
                                f.W, f.H, shiftX / 2, shiftY / 2, scale, angle, 0);
}

void globe(EffectFrame& f) {
    const int32_t W = f.W, H = f.H;
    const auto cx = static_cast<int16_t>(roundEven(W / 2.0));
    const auto cy = static_cast<int16_t>(roundEven(H / 2.0));
    const float radius = static_cast<float>(std::min(W, H) / 2.0);
    const ptrdiff_t stride = f.S.r.stride();
    const uint8_t* source[3] = {f.S.r.data(), f.S.g.data(), f.S.b.data()};
    for (int32_t y = 0; y <= H; ++y) {
        uint8_t* out[4] = {f.D.r.row(y), f.D.g.row(y), f.D.b.row(y), f.D.a.row(y)};
        for (int32_t x = 0; x <= W; ++x) {
            const int32_t dx = x - cx, dy = y - cy;
            const float m = globeWeight(dx, dy, radius);
            if (!(m > 0)) {
                for (uint8_t* o : out)
                    o[x] = 0;
                continue;
            }
            const GlobeSample g = globeSample(dx, dy, cx, cy, std::min(m, 255.0f), W, H);
            for (int c = 0; c < 3; ++c)
                out[c][x] = globeColor(source[c], stride, g);
            out[3][x] = 255;
        }
    }
}

void mosaic(EffectFrame& f, int32_t step) {
    if (step < 1) return;
    const int32_t b = step;
    std::vector<int32_t> centreX(static_cast<size_t>(std::max(f.W, 0)));
    for (int32_t x = 0; x < f.W; ++x)
        centreX[x] = std::clamp(b / 2 + b * (x / b), 0, f.W - 1);
    for (int32_t y = 0; y < f.H; ++y) {
        const int32_t cy = std::clamp(b * (y / b) + b / 2, 0, f.H - 1);
        for (int c = 0; c < 3; ++c) {
            const uint8_t* src = f.S.channel(c).row(cy);
            uint8_t* dst = f.D.channel(c).row(y);
            for (int32_t x = 0; x < f.W; ++x)
                dst[x] = src[centreX[x]];
        }
    }
}

void mirrage(EffectFrame& f) {
    const int32_t H = f.H;
    for (int c = 0; c < 3; ++c)
        for (int32_t y = 1; y <= H - 1; ++y) {
            const uint8_t* mirrored = f.S.channel(c).row(H - y);
            const uint8_t* straight = f.S.channel(c).row(y);
            uint8_t* dst = f.D.channel(c).row(y);
            for (int32_t x = 1; x <= f.W - 1; ++x)
                dst[x] = static_cast<uint8_t>((y * mirrored[x] + (H - y) * straight[x]) / H);
        }
}

void registerTransformEffects(EffectTable& table) {
    table["Transform"] = [](EffectFrame& f, const Slots& v, EffectState&) {
        transformFrame(f, v[0], v[1], v[2], v[3]);
    };
    table["Globe"] = [](EffectFrame& f, const Slots&, EffectState&) { globe(f); };
    table["Mosaic"] = [](EffectFrame& f, const Slots& v, EffectState&) {
        mosaic(f, roundEven(v[0]));
    };
    table["Mirrage"] = [](EffectFrame& f, const Slots&, EffectState&) { mirrage(f); };
}

}  // namespace wex
