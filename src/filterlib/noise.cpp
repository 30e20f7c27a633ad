// Noise: per-pixel random offsets, jitter, gradient noise and paper shading.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "filterlib/filterlib.h"
#include "filterlib/pixel_math.h"
#include "filterlib/rows.h"

namespace wex::filterlib {

namespace {

struct NoiseSequence {
    std::atomic<uint32_t> seed{0};
    std::atomic<uint32_t> call{0};
};

NoiseSequence& noiseSequence() {
    static NoiseSequence sequence;
    return sequence;
}

WEX_ROW_KERNEL
void noiseOffsets(int32_t* __restrict out, uint32_t key, float amount, int32_t w) {
    for (int32_t x = 0; x < w; ++x)
        out[x] = detail::noiseOffset(detail::pixelDraw(key, x), amount);
}

WEX_ROW_KERNEL
void addOffsets(uint8_t* __restrict row, const int32_t* __restrict offsets,
                const uint8_t* __restrict alpha, int32_t needed, int32_t w) {
    if (needed == 0) {
        for (int32_t x = 0; x < w; ++x)
            row[x] = detail::clampToByte(row[x] + offsets[x]);
    } else {
        for (int32_t x = 0; x < w; ++x)
            row[x] = alpha[x] >= needed ? detail::clampToByte(row[x] + offsets[x]) : row[x];
    }
}

// Adds round((u - 0.5) * amount) to every picture byte of R, G and B, one draw
// per pixel shared by the channels or one per channel.
void addNoise(uint8_t* dR, uint8_t* dG, uint8_t* dB, const uint8_t* dA, uint8_t m, int32_t W,
              int32_t H, int32_t amount, bool perChannel) {
    if (W <= 0 || H <= 0) return;
    const uint32_t seed = detail::nextCallSeed();
    const float a = static_cast<float>(std::clamp(amount, 0, 255));
    const int32_t needed = detail::alphaNeeded(m);
    const ptrdiff_t stride = ptrdiff_t{W} + 1;
    uint8_t* planes[3] = {dR, dG, dB};
    detail::parallelRows(H, 12 * int64_t{W}, [&](int64_t first, int64_t end) {
        std::vector<int32_t> offsets(static_cast<size_t>(W));
        for (int64_t y = first; y < end; ++y) {
            const uint8_t* alpha = needed ? detail::rowAt(dA, stride, y) : nullptr;
            for (uint32_t c = 0; c < 3; ++c) {
                if (c == 0 || perChannel)
                    noiseOffsets(offsets.data(), detail::rowKey(seed, c, static_cast<int32_t>(y)),
                                 a, W);
                addOffsets(detail::rowAt(planes[c], stride, y), offsets.data(), alpha, needed, W);
            }
        }
    });
}

WEX_ROW_KERNEL
void paperFactors(float* __restrict out, const float* __restrict bumpRow, int32_t paperWidth,
                  float amountScale, int32_t w) {
    for (int32_t x0 = 0; x0 < w; x0 += paperWidth) {
        const int32_t n = std::min(paperWidth, w - x0);
        for (int32_t i = 0; i < n; ++i)
            out[x0 + i] = detail::paperFactor(amountScale, bumpRow[i]);
    }
}

WEX_ROW_KERNEL
void shadeRow(uint8_t* __restrict row, const float* __restrict factors,
              const uint8_t* __restrict alpha, int32_t needed, int32_t w) {
    if (needed == 0) {
        for (int32_t x = 0; x < w; ++x)
            row[x] = detail::shaded(row[x], factors[x]);
    } else {
        for (int32_t x = 0; x < w; ++x)
            row[x] = alpha[x] >= needed ? detail::shaded(row[x], factors[x]) : row[x];
    }
}

}  // namespace

uint32_t detail::nextCallSeed() {
    NoiseSequence& n = noiseSequence();
    return detail::callSeed(n.seed, n.call.fetch_add(1));
}

void seedNoise(uint32_t seed) {
    NoiseSequence& n = noiseSequence();
    n.seed = seed;
    n.call = 0;
}

void ApplyValueNoise(uint8_t* dR, uint8_t* dG, uint8_t* dB, const uint8_t* dA, uint8_t m, int32_t W,
                     int32_t H, int32_t amount) {
    addNoise(dR, dG, dB, dA, m, W, H, amount, false);
}

void ApplyColorNoise(uint8_t* dR, uint8_t* dG, uint8_t* dB, const uint8_t* dA, uint8_t m, int32_t W,
                     int32_t H, int32_t amount) {
    addNoise(dR, dG, dB, dA, m, W, H, amount, true);
}

void FastJitter(uint8_t* dR, uint8_t* dG, uint8_t* dB, const uint8_t* sA, int32_t W, int32_t H,
                const uint8_t* sR, const uint8_t* sG, const uint8_t* sB, int32_t amount,
                int32_t mode) {
    if (W <= 0 || H <= 0) return;
    const uint32_t seed = detail::nextCallSeed();
    const int32_t a = std::clamp(amount, 0, 1 << 20);
    const int32_t needed = detail::alphaNeeded(mode);
    const ptrdiff_t stride = ptrdiff_t{W} + 1;
    detail::parallelRows(H, 10 * int64_t{W}, [&](int64_t first, int64_t end) {
        for (int64_t y = first; y < end; ++y) {
            const int32_t row = static_cast<int32_t>(y);
            const uint32_t keyX = detail::rowKey(seed, 0, row);
            const uint32_t keyY = detail::rowKey(seed, 1, row);
            const uint8_t* alpha = detail::rowAt(sA, stride, y);
            const ptrdiff_t out = stride * y;
            for (int32_t x = 0; x < W; ++x) {
                if (needed != 0 && alpha[x] < needed) continue;
                const int32_t jx = detail::jitterOffset(detail::pixelDraw(keyX, x), a);
                const int32_t jy = detail::jitterOffset(detail::pixelDraw(keyY, x), a);
                const ptrdiff_t in = stride * detail::clampIndex(int64_t{y} + jy, H) +
                                     detail::clampIndex(int64_t{x} + jx, W);
                dR[out + x] = sR[in];
                dG[out + x] = sG[in];
                dB[out + x] = sB[in];
            }
        }
    });
}

namespace {

// Coordinates are held within +-2^30, so that a cell and its neighbour at +1
// fit an int32_t.
constexpr float kHold = 1073741824.0f;  // 2^30

// A coordinate held within +-2^30 (NaN and infinities count as 0), split into
// its lattice cell and the fraction within it.
inline void latticeSplit(float v, int32_t& cell, float& fraction) {
    const float c = std::isfinite(v) ? std::clamp(v, -kHold, kHold) : 0.0f;
    const float fl = std::floor(c);
    cell = static_cast<int32_t>(fl);
    fraction = c - fl;
}

// The hashes of a cell's eight corners, corner k at (k & 1, k >> 1 & 1, k >> 2).
struct CellHashes {
    uint32_t h[8];
    CellHashes(int32_t x, int32_t y, int32_t z) {
        for (int k = 0; k < 8; ++k)
            h[k] = detail::latticeHash(x + (k & 1), y + (k >> 1 & 1), z + (k >> 2));
    }
};

// The noise inside one cell at fractions (fx, fy, fz); w and t are the fades
// of fy and fz.
inline float noiseInCell(const CellHashes& c, float fx, float fy, float fz, float w, float t) {
    auto corner = [&](int k) {
        return detail::cornerGradient(c.h[k], fx - (k & 1), fy - (k >> 1 & 1), fz - (k >> 2));
    };
    const float u = detail::fade(fx);
    using detail::lerp;
    const float near = lerp(lerp(corner(0), corner(1), u), lerp(corner(2), corner(3), u), w);
    const float far = lerp(lerp(corner(4), corner(5), u), lerp(corner(6), corner(7), u), w);
    return std::clamp(lerp(near, far, t), -1.0f, 1.0f);
}

// --- noise3 along a row --------------------------------------------------------
//
// Along a row y and z are fixed, so their cells, fractions and fades, and the y
// and z parts of the corner hashes and gradients, are worked out once. The x
// coordinates are split into cells, fractions and fades and gathered into runs
// that share a cell once for all the rows that share them (Noise3Columns). Per
// row, each run's corner gradients are broadcast and the run is evaluated eight
// samples at a time; the results are clamped as they are copied out. Every
// sample goes through the same float operations in the same order as in noise3
// (the products of the y and z gradient parts are the same whatever the sample,
// and the fade is the same function of the fraction), so the values are exactly
// noise3's.

using Lanes = float __attribute__((vector_size(32)));
constexpr int32_t kLanes = 8;

// What a row's samples share: the y and z fractions with their fades, and the
// y and z parts of the lattice hash for corner pair j = k >> 1 (k & 1 the x
// offset, j & 1 the y offset, j >> 1 the z offset).
struct RowPlane {
    float fy, fz, w, t;
    uint32_t yzHash[4];
    RowPlane(int32_t cy, int32_t cz, float fy_, float fz_)
        : fy(fy_), fz(fz_), w(detail::fade(fy_)), t(detail::fade(fz_)) {
        for (int j = 0; j < 4; ++j)
            yzHash[j] = detail::latticeYZ(cy + (j & 1), cz + (j >> 1));
    }
    // detail::latticeHash(cx + (k & 1), cy + (k >> 1 & 1), cz + (k >> 2)).
    uint32_t cornerHash(int32_t cx, int k) const {
        return detail::latticeHash(cx + (k & 1), yzHash[k >> 1]);
    }
};

// The gradient of each corner of a cell on the row's plane, split as
// cornerGradient computes it: gx[k] times the sample's x offset, plus yPart[k]
// (its y component times fy - dy), plus zPart[k] (z component times fz - dz).
struct CellGradients {
    float gx[8], yPart[8], zPart[8];
};

inline void cellGradients(const uint32_t h[8], const RowPlane& p, CellGradients& g) {
    for (int k = 0; k < 8; ++k) {
        const float* d = detail::gradientDirection(h[k]);
        g.gx[k] = d[0];
        g.yPart[k] = d[1] * (p.fy - static_cast<float>(k >> 1 & 1));
        g.zPart[k] = d[2] * (p.fz - static_cast<float>(k >> 2));
    }
}

// latticeSplit in a form whose loops vectorise on every target (the floor of
// a vector needs SSE4.1): the floor by truncation, one less where that rounded
// up. For -0 that floor is +0 where std::floor gives -0, so the fraction would
// be -0 - +0 = -0 where latticeSplit has -0 - -0 = +0: adding +0 gives +0
// there and changes nothing else, no other fraction being -0.
inline void splitByTruncation(float v, int32_t& cell, float& fraction) {
    const float finite = std::isfinite(v) ? v : 0.0f;
    // std::clamp, written so that GCC also vectorises the loop for AVX2.
    const float c = std::min(std::max(finite, -kHold), kHold);
    const int32_t truncated = static_cast<int32_t>(c);
    const float whole = static_cast<float>(truncated);
    const int32_t above = whole > c;
    cell = truncated - above;
    fraction = (c - (whole - static_cast<float>(above))) + 0.0f;
}

WEX_ROW_KERNEL
void splitColumns(const float* __restrict xs, int32_t n, int32_t* __restrict cells,
                  float* __restrict fractions, float* __restrict fades) {
    for (int32_t i = 0; i < n; ++i) {
        splitByTruncation(xs[i], cells[i], fractions[i]);
        fades[i] = detail::fade(fractions[i]);
    }
}

// noiseInCell, short of its final clamp, for the eight x fractions at
// fractions (with their fades) in the cell whose gradients are g. Vectors go in
// and out through memory, so that none is passed by value between functions
// built for different targets.
inline void noiseInCellLanes(const CellGradients& g, const float* fractions, const float* fades,
                             float w, float t, float* out) {
    Lanes fx, u;
    __builtin_memcpy(&fx, fractions, sizeof fx);
    __builtin_memcpy(&u, fades, sizeof u);
    const Lanes x1 = fx - 1.0f;
    Lanes c[8];  // cornerGradient of each corner
    for (int k = 0; k < 8; ++k)
        c[k] = (g.gx[k] * ((k & 1) ? x1 : fx) + g.yPart[k]) + g.zPart[k];
    // detail::lerp, a + (b - a) * s, along x, then y, then z.
    Lanes along[4];
    for (int j = 0; j < 4; ++j)
        along[j] = c[2 * j] + (c[2 * j + 1] - c[2 * j]) * u;
    const Lanes near = along[0] + (along[1] - along[0]) * w;
    const Lanes far = along[2] + (along[3] - along[2]) * w;
    const Lanes v = near + (far - near) * t;
    __builtin_memcpy(out, &v, sizeof v);
}

// The runs of a row, evaluated into values (room for n plus a vector), then
// clamped into out.
WEX_ROW_KERNEL
void noiseRow(const float* fractions, const float* fades, const Noise3Columns::Run* runs,
              size_t runCount, int32_t n, const RowPlane& plane, float* __restrict values,
              float* __restrict out) {
    uint32_t h[8] = {};
    CellGradients g = {};
    bool haveCell = false;
    int32_t cellX = 0;
    for (size_t r = 0; r < runCount; ++r) {
        const int32_t cx = runs[r].cell;
        // Neighbouring cells share the four corners between them.
        if (haveCell && cx == cellX + 1) {
            for (int k = 0; k < 8; k += 2) {
                h[k] = h[k + 1];
                h[k + 1] = plane.cornerHash(cx, k + 1);
            }
        } else if (haveCell && cx == cellX - 1) {
            for (int k = 0; k < 8; k += 2) {
                h[k + 1] = h[k];
                h[k] = plane.cornerHash(cx, k);
            }
        } else {
            for (int k = 0; k < 8; ++k)
                h[k] = plane.cornerHash(cx, k);
        }
        cellGradients(h, plane, g);
        cellX = cx;
        haveCell = true;
        // A last partial vector spills into the next run's slots, which that
        // run then overwrites.
        for (int32_t at = runs[r].first; at < runs[r].end; at += kLanes)
            noiseInCellLanes(g, fractions + at, fades + at, plane.w, plane.t, values + at);
    }
    for (int32_t i = 0; i < n; ++i)
        out[i] = std::clamp(values[i], -1.0f, 1.0f);
}

}  // namespace

void Noise3Columns::set(const float* xs, int32_t n) {
    n_ = std::max(n, 0);
    const size_t padded = static_cast<size_t>(n_) + kLanes;
    // Fractions in whole vectors: the spare ones past n are zeros, evaluated
    // and never used.
    fractions_.assign(padded, 0.0f);
    fades_.assign(padded, 0.0f);
    std::vector<int32_t> cells(static_cast<size_t>(n_));
    splitColumns(xs, n_, cells.data(), fractions_.data(), fades_.data());
    runs_.clear();
    for (int32_t first = 0; first < n_;) {
        int32_t end = first + 1;
        while (end < n_ && cells[end] == cells[first])
            ++end;
        runs_.push_back({cells[first], first, end});
        first = end;
    }
}

void noise3Row(const Noise3Columns& columns, float y, float z, float* out) {
    if (columns.n_ == 0) return;
    int32_t cy = 0, cz = 0;
    float fy = 0.0f, fz = 0.0f;
    latticeSplit(y, cy, fy);
    latticeSplit(z, cz, fz);
    const RowPlane plane(cy, cz, fy, fz);
    thread_local std::vector<float> values;
    values.resize(columns.fractions_.size());
    noiseRow(columns.fractions_.data(), columns.fades_.data(), columns.runs_.data(),
             columns.runs_.size(), columns.n_, plane, values.data(), out);
}

float noise3(const float v[3]) {
    int32_t cell[3];
    float f[3];
    for (int k = 0; k < 3; ++k)
        latticeSplit(v[k], cell[k], f[k]);
    return noiseInCell(CellHashes(cell[0], cell[1], cell[2]), f[0], f[1], f[2], detail::fade(f[1]),
                       detail::fade(f[2]));
}

void noise3Row(const float* xs, int32_t n, float y, float z, float* out) {
    thread_local Noise3Columns columns;
    columns.set(xs, n);
    noise3Row(columns, y, z, out);
}

void ApplyPaperTexture(uint8_t* dR, uint8_t* dG, uint8_t* dB, const uint8_t* dA, const float* bump,
                       uint8_t m, int32_t W, int32_t H, int32_t PW, int32_t PH, int32_t amount) {
    if (W <= 0 || H <= 0 || PW <= 0 || PH <= 0) return;
    const float amountScale = static_cast<float>(amount) / 255.0f;
    const int32_t needed = detail::alphaNeeded(m);
    const ptrdiff_t stride = ptrdiff_t{W} + 1;
    const ptrdiff_t paperStride = ptrdiff_t{PW} + 1;
    detail::parallelRows(H, 8 * int64_t{W}, [&](int64_t first, int64_t end) {
        std::vector<float> factors(static_cast<size_t>(W));
        for (int64_t y = first; y < end; ++y) {
            paperFactors(factors.data(), detail::rowAt(bump, paperStride, y % PH), PW, amountScale,
                         W);
            const uint8_t* alpha = needed ? detail::rowAt(dA, stride, y) : nullptr;
            for (uint8_t* p : {dR, dG, dB})
                shadeRow(detail::rowAt(p, stride, y), factors.data(), alpha, needed, W);
        }
    });
}

}  // namespace wex::filterlib
