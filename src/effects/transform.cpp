#include "effects/transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/families.h"
#include "filterlib/filterlib.h"
#include "pixels/rounding.h"
#include "pixels/row_kernel.h"

namespace wex {

namespace {

// The disc's weight at (dx, dy) from the centre: positive inside, at most 255.
float globeWeight(int32_t dx, int32_t dy, float radius) {
    const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
    const double r = d / radius;
    return static_cast<float>((1 - r * r) * 255);
}

// Where the pixels 0..n-1 of row y (dy from the centre) sample the source: the
// pixel at or before the sample (as an offset into a plane), the fractions to
// the next, and how much the rim brightens the colour (m = 255 at the centre,
// 0 outside the disc). Pixels outside the disc get alpha 0 and offset 0,
// those inside alpha 255. Written without branches, a row at a time, so that
// it runs in vector registers.
WEX_ROW_KERNEL
void globeSamples(int32_t* __restrict at, float* __restrict fx, float* __restrict fy,
                  float* __restrict weight, uint8_t* __restrict alpha, int32_t n, int32_t cx,
                  int32_t cy, int32_t dy, float radius, int32_t W, int32_t H, ptrdiff_t stride) {
    const float right = static_cast<float>(W - 1), bottom = static_cast<float>(H - 1);
    for (int32_t x = 0; x < n; ++x) {
        const int32_t dx = x - cx;
        float m = globeWeight(dx, dy, radius);
        const bool inside = m > 0;
        m = inside ? (m < 255.0f ? m : 255.0f) : 0.0f;
        const float s = m / 255;
        float sx = s * static_cast<float>(dx) + static_cast<float>(cx);
        float sy = static_cast<float>(cy) + static_cast<float>(dy) * s;
        sx = sx < 0.0f ? 0.0f : (right < sx ? right : sx);
        sy = sy < 0.0f ? 0.0f : (bottom < sy ? bottom : sy);
        // Both are limited to 0 or more, where truncation is the floor.
        const auto x0 = static_cast<int32_t>(sx), y0 = static_cast<int32_t>(sy);
        at[x] = inside ? y0 * static_cast<int32_t>(stride) + x0 : 0;
        fx[x] = sx - static_cast<float>(x0);
        fy[x] = sy - static_cast<float>(y0);
        weight[x] = m;
        alpha[x] = inside ? 255 : 0;
    }
}

// The four source pixels around each sample of a row of one plane (rows of
// stride bytes), as two pairs of neighbours: above[x] holds the left one in
// its low byte and the right one in its high byte, below[x] the same for the
// row below. Pixels outside the disc (alpha 0) read nothing: a brush of one
// row or column has no neighbours to read. Apart from the arithmetic, so that
// that runs in vector registers.
void globeCorners(uint16_t* __restrict above, uint16_t* __restrict below,
                  const uint8_t* __restrict plane, ptrdiff_t stride, const int32_t* __restrict at,
                  const uint8_t* __restrict alpha, int32_t n) {
    for (int32_t x = 0; x < n; ++x) {
        if (!alpha[x]) {
            above[x] = below[x] = 0;
            continue;
        }
        const uint8_t* p = plane + at[x];
        above[x] = static_cast<uint16_t>(p[0] | p[1] << 8);
        below[x] = static_cast<uint16_t>(p[stride] | p[stride + 1] << 8);
    }
}

// One channel of a row of the globe from its corners: the bilinear sample,
// brightened towards the rim; 0 where alpha is 0.
WEX_ROW_KERNEL
void globeColours(uint8_t* __restrict out, const uint16_t* __restrict above,
                  const uint16_t* __restrict below, const float* __restrict fx,
                  const float* __restrict fy, const float* __restrict weight,
                  const uint8_t* __restrict alpha, int32_t n) {
    for (int32_t x = 0; x < n; ++x) {
        const float top = (1 - fx[x]) * (above[x] & 255) + fx[x] * (above[x] >> 8);
        const float bottom = (1 - fx[x]) * (below[x] & 255) + fx[x] * (below[x] >> 8);
        // Rounded to even as roundEven does, in a form that vectorises.
        const auto v = static_cast<int32_t>(std::nearbyint(bottom * fy[x] + top * (1 - fy[x])));
        const auto lit =
            static_cast<int32_t>(std::nearbyint((255 - weight[x]) / 4 + static_cast<float>(v)));
        out[x] = alpha[x] ? static_cast<uint8_t>(lit < 255 ? lit : 255) : 0;
    }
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
    const size_t n = static_cast<size_t>(W) + 1;
    std::vector<int32_t> at(n);
    std::vector<float> fx(n), fy(n), weight(n);
    std::vector<uint16_t> above(n), below(n);
    for (int32_t y = 0; y <= H; ++y) {
        uint8_t* alpha = f.D.a.row(y);
        globeSamples(at.data(), fx.data(), fy.data(), weight.data(), alpha, W + 1, cx, cy, y - cy,
                     radius, W, H, stride);
        for (int c = 0; c < 3; ++c) {
            globeCorners(above.data(), below.data(), f.S.channel(c).data(), stride, at.data(),
                         alpha, W + 1);
            globeColours(f.D.channel(c).row(y), above.data(), below.data(), fx.data(), fy.data(),
                         weight.data(), alpha, W + 1);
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
