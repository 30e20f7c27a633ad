// Per-pixel colour operations. Those that map a byte to a byte go through a
// 256-entry table built once per call.
#include <algorithm>
#include <array>
#include <cmath>

#include "filterlib/filterlib.h"
#include "filterlib/pixel_math.h"
#include "filterlib/rows.h"

namespace wex::filterlib {

namespace {

using Table = std::array<uint8_t, 256>;

// Calls f once for each byte value 0..255 and keeps each result as a uint8_t. A byte-to-byte
// operation then costs one lookup per pixel instead of evaluating f each time.
template <typename F>
Table tableOf(F&& f) {
    Table t;
    for (int32_t v = 0; v < 256; ++v)
        t[v] = f(v);
    return t;
}

// In-place form: each byte of the row is replaced by its table entry. Because of __restrict, the
// row and the table must not overlap.
void applyTableRow(uint8_t* __restrict row, const uint8_t* __restrict table, int32_t w) {
    for (int32_t x = 0; x < w; ++x)
        row[x] = table[row[x]];
}

// Out-of-place form, used by threshold and posterize: it reads in and writes out. The two buffers
// and the table must be distinct.
void applyTableRow(uint8_t* __restrict out, const uint8_t* __restrict in,
                   const uint8_t* __restrict table, int32_t w) {
    for (int32_t x = 0; x < w; ++x)
        out[x] = table[in[x]];
}

// Every picture row of each plane through the table, in place.
void applyTable(std::initializer_list<uint8_t*> planes, const uint8_t* table, int32_t w,
                int32_t h) {
    // An empty picture returns before any stride is formed or any band is scheduled.
    if (w <= 0 || h <= 0) return;
    // Rows hold w + 1 bytes (the picture plus the spare), so row y starts at y * (w + 1). For
    // example, with w = 4, row 2 starts at byte 10.
    const ptrdiff_t stride = ptrdiff_t{w} + 1;
    // The work given for each row is w bytes for each plane. Each band then runs every plane over
    // its own rows.
    detail::parallelRows(h, w * static_cast<int64_t>(planes.size()),
                         [&](int64_t first, int64_t end) {
                             // Rows are independent, so walking one plane's rows before the next
                             // plane's gives the same bytes as any other order.
                             for (uint8_t* p : planes)
                                 for (int64_t y = first; y < end; ++y)
                                     applyTableRow(detail::rowAt(p, stride, y), table, w);
                         });
}

// The luma is computed once per pixel and shared by all three channels. Source and destination
// planes must be distinct.
WEX_ROW_KERNEL
void tintRow(const uint8_t* __restrict sR, const uint8_t* __restrict sG,
             const uint8_t* __restrict sB, uint8_t* __restrict dR, uint8_t* __restrict dG,
             uint8_t* __restrict dB, int32_t r, int32_t g, int32_t b, int32_t w) {
    for (int32_t x = 0; x < w; ++x) {
        int32_t luma = detail::luma1000(sR[x], sG[x], sB[x]);
        dR[x] = detail::tintChannel(luma, r);
        dG[x] = detail::tintChannel(luma, g);
        dB[x] = detail::tintChannel(luma, b);
    }
}

// All three destination channels get the same 0 or 255, so a pixel becomes black or white. The
// caller passes level * 1000, which puts the level on luma1000's scale so the comparison stays in
// integers.
WEX_ROW_KERNEL
void thresholdRowByLuma(const uint8_t* __restrict sR, const uint8_t* __restrict sG,
                        const uint8_t* __restrict sB, uint8_t* __restrict dR,
                        uint8_t* __restrict dG, uint8_t* __restrict dB, int32_t level1000,
                        int32_t w) {
    for (int32_t x = 0; x < w; ++x) {
        uint8_t v = detail::luma1000(sR[x], sG[x], sB[x]) >= level1000 ? 255 : 0;
        dR[x] = v;
        dG[x] = v;
        dB[x] = v;
    }
}

// Works on a flat run of count pixels, not on picture rows.
WEX_ROW_KERNEL
void hsvAdjustRun(uint8_t* __restrict R, uint8_t* __restrict G, uint8_t* __restrict B,
                  int64_t count, const detail::HsvAdjust& adjust) {
    // This local copy means the stores to R, G and B cannot be taken as changing the parameters,
    // which would otherwise force them to be reloaded on every pixel.
    const detail::HsvAdjust a = adjust;
    for (int64_t i = 0; i < count; ++i) {
        // adjustHsv changes its colour arguments through references, so the bytes are copied out,
        // adjusted and stored back.
        uint8_t r = R[i], g = G[i], b = B[i];
        detail::adjustHsv(a, r, g, b);
        R[i] = r;
        G[i] = g;
        B[i] = b;
    }
}

// A byte b as the float nearest to b / 255. The float division rounds the
// exact quotient once, as the double one rounded to float does for every
// byte (checked below); unlike a table, it needs no gather in a vector loop.
constexpr float unit(uint8_t b) {
    return static_cast<float>(b) / 255.0f;
}

// The check runs at compile time over all 256 byte values. Through the static_assert, the build
// fails if unit ever differs from the double quotient rounded to float.
constexpr bool unitIsTheNearestFloat() {
    for (int i = 0; i < 256; ++i)
        if (unit(static_cast<uint8_t>(i)) != static_cast<float>(i / 255.0)) return false;
    return true;
}
static_assert(unitIsTheNearestFloat());

// Only hue and value are stored; the saturation hsvFromRgb gives is dropped.
WEX_ROW_KERNEL
void hsvRow(const uint8_t* __restrict r, const uint8_t* __restrict g, const uint8_t* __restrict b,
            int32_t n, float* __restrict h, float* __restrict v) {
    for (int32_t i = 0; i < n; ++i) {
        const detail::Hsv c = detail::hsvFromRgb(unit(r[i]), unit(g[i]), unit(b[i]));
        h[i] = detail::hueDegrees(c);
        v[i] = c.v;
    }
}

}  // namespace

void FastTint(const uint8_t* sR, const uint8_t* sG, const uint8_t* sB, uint8_t* dR, uint8_t* dG,
              uint8_t* dB, int32_t r, int32_t g, int32_t b, int32_t W, int32_t H) {
    if (W <= 0 || H <= 0) return;
    // Tints are limited here, before they reach tintChannel. For example, 300 becomes 255 and -5
    // becomes 0.
    r = std::clamp(r, 0, 255);
    g = std::clamp(g, 0, 255);
    b = std::clamp(b, 0, 255);
    const ptrdiff_t stride = ptrdiff_t{W} + 1;
    // The work given for each row is 6 * W, one W for each of the six planes the row touches.
    detail::parallelRows(H, 6 * int64_t{W}, [&](int64_t first, int64_t end) {
        for (int64_t y = first; y < end; ++y) {
            // Sources and destinations share the same row layout, so one offset serves all six
            // planes.
            const ptrdiff_t o = stride * y;
            tintRow(sR + o, sG + o, sB + o, dR + o, dG + o, dB + o, r, g, b, W);
        }
    });
}

void FastThreshold(const uint8_t* sR, const uint8_t* sG, const uint8_t* sB, uint8_t* dR,
                   uint8_t* dG, uint8_t* dB, int32_t W, int32_t H, int32_t level,
                   int32_t perChannel) {
    if (W <= 0 || H <= 0) return;
    // Every byte is at least -1, so -1 makes everything white, and no byte reaches 256, so 256
    // makes everything black. Levels beyond these ends act like them, and level * 1000 stays
    // within ±256000.
    level = std::clamp(level, -1, 256);
    const ptrdiff_t stride = ptrdiff_t{W} + 1;
    const Table step = tableOf([&](int32_t v) -> uint8_t { return v >= level ? 255 : 0; });
    detail::parallelRows(H, 3 * int64_t{W}, [&](int64_t first, int64_t end) {
        for (int64_t y = first; y < end; ++y) {
            const ptrdiff_t o = stride * y;
            // Any non-zero perChannel selects the per-channel table.
            if (perChannel != 0) {
                applyTableRow(dR + o, sR + o, step.data(), W);
                applyTableRow(dG + o, sG + o, step.data(), W);
                applyTableRow(dB + o, sB + o, step.data(), W);
            } else {
                thresholdRowByLuma(sR + o, sG + o, sB + o, dR + o, dG + o, dB + o, level * 1000, W);
            }
        }
    });
}

void FastPosterize(uint8_t* dR, uint8_t* dG, uint8_t* dB, int32_t W, int32_t H, const uint8_t* sR,
                   const uint8_t* sG, const uint8_t* sB, int32_t levels) {
    if (W <= 0 || H <= 0) return;
    // For example, levels = 1 becomes 2 and levels = 1000 becomes 256.
    levels = std::clamp(levels, 2, 256);
    const Table t = tableOf([&](int32_t v) { return detail::posterized(v, levels); });
    const ptrdiff_t stride = ptrdiff_t{W} + 1;
    detail::parallelRows(H, 3 * int64_t{W}, [&](int64_t first, int64_t end) {
        for (int64_t y = first; y < end; ++y) {
            const ptrdiff_t o = stride * y;
            applyTableRow(dR + o, sR + o, t.data(), W);
            applyTableRow(dG + o, sG + o, t.data(), W);
            applyTableRow(dB + o, sB + o, t.data(), W);
        }
    });
}

void FastHSVandRGB(float hue, float sat, float val, float gainR, float gainG, float gainB,
                   uint8_t* R, uint8_t* G, uint8_t* B, int32_t n) {
    if (n < 0) return;
    const detail::HsvAdjust adjust = detail::makeHsvAdjust(hue, sat, val, gainR, gainG, gainB);
    // The planes are treated as one flat run of bytes. They are split into runs of 16384, and
    // parallelRows hands out runs instead of rows.
    constexpr int64_t kRun = 1 << 14;
    // n is a last index, so n = 0 still adjusts one byte, and n = 99 adjusts 100.
    const int64_t count = int64_t{n} + 1;
    // The run count is rounded up: count = 20000 gives 2 runs. Each run is weighted kRun * 40.
    detail::parallelRows((count + kRun - 1) / kRun, kRun * 40, [&](int64_t first, int64_t end) {
        const int64_t begin = first * kRun;
        // The last run is cut at count. For example, with count = 20000, run 1 covers 16384..19999
        // rather than going on to 32767.
        const int64_t stop = std::min(count, end * kRun);
        hsvAdjustRun(R + begin, G + begin, B + begin, stop - begin, adjust);
    });
}

void FastChannelAdd(uint8_t* P, int32_t W, int32_t H, int32_t amount) {
    // The sum is taken in 64 bits so that no amount can overflow before it is limited. For
    // example, 250 + 10 = 260 gives 255.
    const Table t = tableOf([&](int32_t v) { return detail::clampToByte(int64_t{v} + amount); });
    applyTable({P}, t.data(), W, H);
}

void FastChannelMultiply(uint8_t* P, int32_t W, int32_t H, float factor) {
    const Table t =
        tableOf([&](int32_t v) { return detail::toByte(static_cast<float>(v) * factor); });
    applyTable({P}, t.data(), W, H);
}

void SetValue(uint8_t* dR, uint8_t* dG, uint8_t* dB, const uint8_t* table, int16_t W, int16_t H) {
    // The 16-bit sizes widen to int32_t. The caller's table is used directly and must hold 256
    // bytes.
    applyTable({dR, dG, dB}, table, W, H);
}

void RGB_To_HSV(float r, float g, float b, float& h, float& s, float& v) {
    const detail::Hsv c = detail::hsvFromRgb(r, g, b);
    h = detail::hueDegrees(c);
    s = c.s;
    v = c.v;
}

void RGB_To_HSV_Row(const uint8_t* r, const uint8_t* g, const uint8_t* b, int32_t n, float* h,
                    float* v) {
    // A count of 0 or below returns here, so hsvRow never runs an empty loop.
    if (n > 0) hsvRow(r, g, b, n, h, v);
}

}  // namespace wex::filterlib
