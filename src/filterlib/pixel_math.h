// Per-pixel arithmetic of the filter library, kept apart from its loops: the
// library's row kernels and the plain reference loops both call these, so they
// agree to the bit. Internal to the library.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wex::filterlib::detail {

// Rounds to the nearest whole number, ties to even, with the float adder itself
// (exact for |v| < 2^22), so that loops using it vectorise without SSE4.1.
inline float roundHalfEven(float v) {
    constexpr float kShift = 12582912.0f;  // 1.5 * 2^23
    return (v + kShift) - kShift;
}

// Minimum and maximum by value (std::min and std::max return references, which
// keeps the vectoriser from turning them into selects). With a NaN in a they
// return b.
inline float lesser(float a, float b) {
    return a < b ? a : b;
}
inline float greater(float a, float b) {
    return a > b ? a : b;
}
inline double lesser(double a, double b) {
    return a < b ? a : b;
}
inline double greater(double a, double b) {
    return a > b ? a : b;
}
inline uint8_t lesser(uint8_t a, uint8_t b) {
    return a < b ? a : b;
}
inline uint8_t greater(uint8_t a, uint8_t b) {
    return a > b ? a : b;
}

// Rounded and limited to 0..255; NaN gives 0.
inline uint8_t toByte(float v) {
    v = lesser(greater(v, 0.0f), 255.0f);
    return static_cast<uint8_t>(static_cast<int32_t>(roundHalfEven(v)));
}

// The same for doubles; within 0..255 the double adder rounds to even, as
// nearbyint does, without a library call. The limits are selects rather than
// branches: where many results reach 255 and many do not (the pen under a
// flake of snow), a branch predicts poorly.
inline uint8_t toByte(double v) {
    constexpr double kShift = 6755399441055744.0;  // 1.5 * 2^52
    v = lesser(greater(v, 0.0), 255.0);
    return static_cast<uint8_t>(static_cast<int32_t>((v + kShift) - kShift));
}

inline uint8_t clampToByte(int64_t v) {
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// num / den (den > 0) rounded to the nearest integer, ties to even.
inline int64_t divRoundEven(int64_t num, int64_t den) {
    int64_t q = num / den;
    int64_t r = num % den;
    if (r < 0) {
        r += den;
        --q;
    }
    if (2 * r > den || (2 * r == den && (q & 1))) ++q;
    return q;
}

inline int32_t clampIndex(int64_t i, int32_t n) {
    return static_cast<int32_t>(i < 0 ? 0 : (i >= n ? n - 1 : i));
}

// Alpha a pixel needs for the mode byte to let it be written.
inline int32_t alphaNeeded(int32_t mode) {
    return 255 - std::clamp(mode, 0, 255);
}

// --- 3 x 3 kernels ----------------------------------------------------------

struct Kernel3 {
    float k[9];
    float div;
    float bias;
    // 1 / div when that is exact (div a power of two): multiplying by it then
    // gives the quotient to the bit, without a division.
    float exactReciprocal;
};

inline Kernel3 makeKernel3(float k1, float k2, float k3, float k4, float k5, float k6, float k7,
                           float k8, float k9, float div, int32_t bias) {
    const float d = div == 0.0f ? 1.0f : div;
    int exponent = 0;
    const bool powerOfTwo = std::isfinite(d) && std::fabs(std::frexp(d, &exponent)) == 0.5f &&
                            exponent > -125 && exponent < 126;
    return {{k1, k2, k3, k4, k5, k6, k7, k8, k9},
            d,
            static_cast<float>(bias),
            powerOfTwo ? 1.0f / d : 0.0f};
}

inline float weightedSum(const Kernel3& k, float a0, float a1, float a2, float a3, float a4,
                         float a5, float a6, float a7, float a8) {
    float sum = k.k[0] * a0;
    sum += k.k[1] * a1;
    sum += k.k[2] * a2;
    sum += k.k[3] * a3;
    sum += k.k[4] * a4;
    sum += k.k[5] * a5;
    sum += k.k[6] * a6;
    sum += k.k[7] * a7;
    sum += k.k[8] * a8;
    return sum;
}

// (sum of k * a in reading order) / div + bias.
inline float weigh(const Kernel3& k, float a0, float a1, float a2, float a3, float a4, float a5,
                   float a6, float a7, float a8) {
    return weightedSum(k, a0, a1, a2, a3, a4, a5, a6, a7, a8) / k.div + k.bias;
}

// The same when k.exactReciprocal is set.
inline float weighByReciprocal(const Kernel3& k, float a0, float a1, float a2, float a3, float a4,
                               float a5, float a6, float a7, float a8) {
    return weightedSum(k, a0, a1, a2, a3, a4, a5, a6, a7, a8) * k.exactReciprocal + k.bias;
}

inline float sobelMagnitude(float a0, float a1, float a2, float a3, float a5, float a6, float a7,
                            float a8) {
    float gx = (a2 + 2.0f * a5 + a8) - (a0 + 2.0f * a3 + a6);
    float gy = (a6 + 2.0f * a7 + a8) - (a0 + 2.0f * a1 + a2);
    return std::sqrt(gx * gx + gy * gy);
}

inline uint8_t median3(uint8_t a, uint8_t b, uint8_t c) {
    return greater(lesser(a, b), lesser(greater(a, b), c));
}

// --- Separable blur ------------------------------------------------------------

// Sum of the mirrored weights over -c..c, or 0 when they cannot be normalised
// (c below 0, a zero or non-finite sum): the pass then copies.
inline double mirroredWeightSum(const float* weights, int32_t c) {
    if (c < 0) return 0.0;
    double total = weights[0];
    for (int32_t i = 1; i <= c; ++i)
        total += 2.0 * weights[i];
    return std::isfinite(total) ? total : 0.0;
}

inline float normalisedWeight(const float* weights, int32_t i, double total) {
    return static_cast<float>(weights[i] / total);
}

// --- Motion blur -----------------------------------------------------------------

// Number of samples of the segment spanning (spanX, spanY).
inline int64_t motionSamples(int64_t spanX, int64_t spanY, int32_t step) {
    const int64_t len = std::max(spanX < 0 ? -spanX : spanX, spanY < 0 ? -spanY : spanY);
    return len / std::max(step, 1) + 1;
}

// Offset of sample i of n along one axis of the segment from `from` spanning `span`.
inline int64_t motionOffset(int32_t from, int64_t span, int64_t i, int64_t n) {
    const double t = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0;
    return static_cast<int64_t>(std::nearbyint(from + span * t));
}

// --- Colour -----------------------------------------------------------------

// Hue in sixths of a turn (0 <= h6 < 6), saturation, value; written without
// branches so that loops over it vectorise.
struct Hsv {
    float h6, s, v;
};

inline Hsv hsvFromRgb(float r, float g, float b) {
    float mx = greater(r, greater(g, b));
    float mn = lesser(r, lesser(g, b));
    float c = mx - mn;
    float inv = c > 0.0f ? 1.0f / c : 0.0f;
    float h = mx == r ? (g - b) * inv : (mx == g ? 2.0f + (b - r) * inv : 4.0f + (r - g) * inv);
    h = h < 0.0f ? h + 6.0f : h;
    h = h >= 6.0f ? 0.0f : h;
    float s = mx > 0.0f ? c / mx : 0.0f;
    return {h, s, mx};
}

// The hue in degrees, held below 360: h6 just below 6 must not round up to it.
// NaN stays NaN, as with std::min.
inline float hueDegrees(const Hsv& c) {
    constexpr float kBelow360 = 359.99997f;
    static_assert(std::bit_cast<uint32_t>(kBelow360) + 1 == std::bit_cast<uint32_t>(360.0f));
    const float h = c.h6 * 60.0f;
    return kBelow360 < h ? kBelow360 : h;
}

// One channel of the colour of (h6, s, v): n is 5 for red, 3 for green, 1 for blue.
inline float hsvChannel(float n, const Hsv& c) {
    float k = n + c.h6;
    k = k >= 6.0f ? k - 6.0f : k;
    float t = greater(lesser(lesser(k, 4.0f - k), 1.0f), 0.0f);
    return c.v - c.v * c.s * t;
}

struct HsvAdjust {
    float turn6;  // hue turn in sixths, 0 <= turn6 < 6
    float sat, val;
    float gainR, gainG, gainB;
};

inline HsvAdjust makeHsvAdjust(float hue, float sat, float val, float gainR, float gainG,
                               float gainB) {
    double turn = std::isfinite(hue) ? std::fmod(static_cast<double>(hue) / 60.0, 6.0) : 0.0;
    if (turn < 0.0) turn += 6.0;
    float turn6 = static_cast<float>(turn);
    if (turn6 >= 6.0f) turn6 = 0.0f;
    return {turn6, sat, val, gainR, gainG, gainB};
}

inline void adjustHsv(const HsvAdjust& a, uint8_t& r, uint8_t& g, uint8_t& b) {
    Hsv c = hsvFromRgb(r, g, b);
    c.h6 += a.turn6;
    c.h6 = c.h6 >= 6.0f ? c.h6 - 6.0f : c.h6;
    c.s = greater(lesser(c.s * a.sat, 1.0f), 0.0f);
    c.v *= a.val;
    r = toByte(hsvChannel(5.0f, c) * a.gainR);
    g = toByte(hsvChannel(3.0f, c) * a.gainG);
    b = toByte(hsvChannel(1.0f, c) * a.gainB);
}

// 0.299 R + 0.587 G + 0.114 B, times 1000, exactly.
inline int32_t luma1000(int32_t r, int32_t g, int32_t b) {
    return 299 * r + 587 * g + 114 * b;
}

// luma1000 * tint / 255000 rounded, tint in 0..255; exact in 32-bit integers.
inline uint8_t tintChannel(int32_t luma1000Value, int32_t tint) {
    constexpr uint32_t kScale = 255000;
    uint32_t num = static_cast<uint32_t>(luma1000Value) * static_cast<uint32_t>(tint);
    uint32_t q = num / kScale;
    uint32_t twiceRest = 2 * (num - q * kScale);
    q += (twiceRest > kScale || (twiceRest == kScale && (q & 1))) ? 1 : 0;
    return static_cast<uint8_t>(q);
}

// Output of a value on a scale of `levels` (2..256) evenly spaced values.
inline uint8_t posterized(int32_t value, int32_t levels) {
    int64_t q = divRoundEven(int64_t{value} * (levels - 1), 255);
    return static_cast<uint8_t>(divRoundEven(q * 255, levels - 1));
}

// --- Hashing and noise ------------------------------------------------------

// A 32-bit integer hash with good avalanche (two multiplies), vectorisable.
inline uint32_t hash32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Key of row y of stream `stream` (a channel or an axis) under a call's seed;
// a pixel's draw is then hash32(x + rowKey).
inline uint32_t rowKey(uint32_t seed, uint32_t stream, int32_t y) {
    return hash32(static_cast<uint32_t>(y) + hash32(stream + hash32(seed)));
}

inline uint32_t pixelDraw(uint32_t key, int32_t x) {
    return hash32(static_cast<uint32_t>(x) + key);
}

// round((u - 0.5) * amount) for the draw's u in [0, 1).
inline int32_t noiseOffset(uint32_t draw, float amount) {
    float u = static_cast<float>(draw >> 8) * (1.0f / 16777216.0f);
    return static_cast<int32_t>(roundHalfEven((u - 0.5f) * amount));
}

// Whole number uniform in -amount..amount.
inline int32_t jitterOffset(uint32_t draw, int32_t amount) {
    uint64_t span = 2 * static_cast<uint64_t>(amount) + 1;
    return static_cast<int32_t>((draw * span) >> 32) - amount;
}

// The sequence of seeds that noisy calls draw from: call number `call` after
// seedNoise(seed).
inline uint32_t callSeed(uint32_t seed, uint32_t call) {
    return hash32(call + hash32(seed));
}

// Improved gradient noise: one of the twelve edge directions of the cube per
// lattice corner (four of them twice, to make sixteen), chosen by the corner's
// hash; looked up rather than branched on, as the choice is random.
inline const float* gradientDirection(uint32_t h) {
    static constexpr float kDirections[16][3] = {{1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0},
                                                 {1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1},
                                                 {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1},
                                                 {1, 1, 0}, {0, -1, 1}, {-1, 1, 0}, {0, -1, -1}};
    return kDirections[h & 15];
}
inline float cornerGradient(uint32_t h, float x, float y, float z) {
    const float* g = gradientDirection(h);
    return g[0] * x + g[1] * y + g[2] * z;
}

inline float fade(float t) {
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

// The hash of a lattice corner: the coordinates spread by odd multipliers (each a
// bijection of 32-bit numbers, so nothing repeats before 2^32 cells), combined,
// then mixed. latticeYZ is what y and z give to the combination (xor, so the
// order does not matter), for the corners of a row of fixed y and z to share.
inline uint32_t latticeYZ(int32_t y, int32_t z) {
    return (static_cast<uint32_t>(y) * 0xd8163841U) ^ (static_cast<uint32_t>(z) * 0xcb1ab31fU);
}
inline uint32_t latticeHash(int32_t x, uint32_t yz) {
    return hash32((static_cast<uint32_t>(x) * 0x8da6b343U) ^ yz);
}
inline uint32_t latticeHash(int32_t x, int32_t y, int32_t z) {
    return latticeHash(x, latticeYZ(y, z));
}

// Paper shading: a byte times 1 + amount / 255 * bump.
inline float paperFactor(float amountScale, float bump) {
    return 1.0f + amountScale * bump;
}
inline uint8_t shaded(uint8_t v, float factor) {
    return toByte(static_cast<float>(v) * factor);
}

// --- Sampling ---------------------------------------------------------------

inline float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// Blend of the two rows of bilinear sampling at one column; the rows may
// come as floats already (a byte is exact as a float).
inline float columnBlend(float top, float bottom, float fy) {
    return (1.0f - fy) * top + fy * bottom;
}
inline float columnBlend(uint8_t top, uint8_t bottom, float fy) {
    return columnBlend(static_cast<float>(top), static_cast<float>(bottom), fy);
}

// Where a sample at position p (already clamped to 0..n-1) falls: the pixel at or
// before it, the next one (clamped) and the fraction between them.
struct SampleSpan {
    int32_t i0, i1;
    float f;
};

inline SampleSpan sampleSpan(float p, int32_t n) {
    int32_t i0 = static_cast<int32_t>(p);
    return {i0, std::min(i0 + 1, n - 1), p - static_cast<float>(i0)};
}

// Limited to 0..n-1; NaN gives 0.
inline float clampPosition(float p, int32_t n) {
    return lesser(greater(p, 0.0f), static_cast<float>(n - 1));
}

// Bilinear sample of a byte plane at (x, y), the position clamped to the picture:
// the rows are blended first, then the columns.
inline float bilinearClamped(const uint8_t* p, ptrdiff_t stride, int32_t w, int32_t h, float x,
                             float y) {
    const SampleSpan sx = sampleSpan(clampPosition(x, w), w);
    const SampleSpan sy = sampleSpan(clampPosition(y, h), h);
    const uint8_t* r0 = p + stride * sy.i0;
    const uint8_t* r1 = p + stride * sy.i1;
    const float left = columnBlend(r0[sx.i0], r1[sx.i0], sy.f);
    const float right = columnBlend(r0[sx.i1], r1[sx.i1], sy.f);
    return (1.0f - sx.f) * left + sx.f * right;
}

// Position along the zoom blur's ray: c + (p - c) * t.
inline float zoomPosition(int32_t c, int32_t p, float t) {
    // p - c is exact in a double (and vectorises, unlike a 64-bit integer).
    return static_cast<float>(c) +
           static_cast<float>(static_cast<double>(p) - static_cast<double>(c)) * t;
}

// t of sample i of a zoom blur.
inline float zoomT(float factor, int32_t i, int32_t steps) {
    return 1.0f - factor * (static_cast<float>(i) / static_cast<float>(steps));
}

// --- Affine transform --------------------------------------------------------

// The inverse map of a move-scale-turn: destination pixel (x, y) samples the
// source at (rowX + ax * x, rowY + ay * x), rowX and rowY fixed per row.
struct InverseMap {
    bool empty;       // nothing maps: scale of 0 or below, or not finite
    double a, b;      // cos / k, sin / k
    double ux0, uy0;  // destination offsets of pixel (0, 0)
    double sx0, sy0;  // source centre minus half a pixel
};

inline InverseMap makeInverseMap(int32_t sW, int32_t sH, int32_t dW, int32_t dH, float tx, float ty,
                                 float scale, float angle) {
    InverseMap m{};
    const double k = static_cast<double>(scale) / 100.0;
    const double theta = static_cast<double>(angle) * (3.14159265358979323846 / 180.0);
    m.empty = !(k > 0.0) || !std::isfinite(k) || !std::isfinite(theta) || !std::isfinite(tx) ||
              !std::isfinite(ty);
    if (m.empty) return m;
    m.a = std::cos(theta) / k;
    m.b = std::sin(theta) / k;
    m.ux0 = 0.5 - dW / 2.0 - tx;
    m.uy0 = 0.5 - dH / 2.0 - ty;
    m.sx0 = sW / 2.0 - 0.5;
    m.sy0 = sH / 2.0 - 0.5;
    return m;
}

struct MapRow {
    float rowX, rowY, ax, ay;
};

inline MapRow mapRow(const InverseMap& m, int64_t y) {
    const double uy = m.uy0 + static_cast<double>(y);
    return {static_cast<float>(m.a * m.ux0 + m.b * uy + m.sx0),
            static_cast<float>(-m.b * m.ux0 + m.a * uy + m.sy0), static_cast<float>(m.a),
            static_cast<float>(-m.b)};
}

inline float sourceX(const MapRow& m, int32_t x) {
    return m.rowX + m.ax * static_cast<float>(x);
}
inline float sourceY(const MapRow& m, int32_t x) {
    return m.rowY + m.ay * static_cast<float>(x);
}

inline int32_t clampInt(int32_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// floor(v) for v > -1, without a library call.
inline int32_t floorAboveMinusOne(float v) {
    return static_cast<int32_t>(v) - (v < 0.0f ? 1 : 0);
}

struct SourceRgba {
    const uint8_t* c[4];  // R, G, B, A
    ptrdiff_t stride;
    int32_t w, h;
};

// Where a transform sample at (sx, sy) falls: the pixel at or before it, x0 in
// -1..w-1 and y0 in -1..h-1 (positions outside, and NaN, are held in range so
// that they still give valid indices; inside points are left as they are), and
// the fractions to the next.
struct SamplePosition {
    int32_t x0, y0;
    float fx, fy;
    int32_t inside;  // 1 when some source pixel lies within one pixel
};

// Written without branches so that a row of them is computed in vector registers.
template <bool kExtend>
inline SamplePosition samplePosition(float sx, float sy, int32_t w, int32_t h) {
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const bool inside = kExtend || (sx > -1.0f && sx < fw && sy > -1.0f && sy < fh);
    sx = kExtend ? clampPosition(sx, w) : lesser(greater(sx, -1.0f), fw);
    sy = kExtend ? clampPosition(sy, h) : lesser(greater(sy, -1.0f), fh);
    // Points held at -1 or at w (outside) floor to -2 or w; limiting to -1..w-1
    // keeps them, like inside points, within one pixel of the source.
    const int32_t x0 = clampInt(floorAboveMinusOne(sx), -1, w - 1);
    const int32_t y0 = clampInt(floorAboveMinusOne(sy), -1, h - 1);
    return {x0, y0, sx - static_cast<float>(x0), sy - static_cast<float>(y0), inside ? 1 : 0};
}

// The four source pixels a sample reads (indices clamped into the source) and,
// for alpha, which of them count (1) or lie outside the source (0).
struct SamplePoint {
    bool inside;
    int32_t x0, x1, y0, y1;
    float fx, fy;
    float inX0, inX1, inY0, inY1;
};

inline SamplePoint samplePoint(const SamplePosition& q, int32_t w, int32_t h, bool extend) {
    auto counts = [extend](bool in) { return extend || in ? 1.0f : 0.0f; };
    return {q.inside != 0,
            clampInt(q.x0, 0, w - 1),
            clampInt(q.x0 + 1, 0, w - 1),
            clampInt(q.y0, 0, h - 1),
            clampInt(q.y0 + 1, 0, h - 1),
            q.fx,
            q.fy,
            counts(q.x0 >= 0),
            counts(q.x0 + 1 < w),
            counts(q.y0 >= 0),
            counts(q.y0 + 1 < h)};
}

inline SamplePosition samplePosition(float sx, float sy, int32_t w, int32_t h, bool extend) {
    return extend ? samplePosition<true>(sx, sy, w, h) : samplePosition<false>(sx, sy, w, h);
}

// Bilinear blend of the four corners: rows first, then columns.
inline float cornerBlend(float a00, float a10, float a01, float a11, float fx, float fy) {
    return (1.0f - fx) * ((1.0f - fy) * a00 + fy * a01) + fx * ((1.0f - fy) * a10 + fy * a11);
}

// One colour channel at a sample point: the nearest source pixels, clamped.
inline uint8_t sampleColour(const uint8_t* row0, const uint8_t* row1, const SamplePoint& p) {
    return p.inside
               ? toByte(cornerBlend(row0[p.x0], row0[p.x1], row1[p.x0], row1[p.x1], p.fx, p.fy))
               : 0;
}

// Alpha at a sample point: source pixels outside count as transparent.
inline uint8_t sampleAlpha(const uint8_t* row0, const uint8_t* row1, const SamplePoint& p) {
    return p.inside
               ? toByte(cornerBlend(row0[p.x0] * (p.inX0 * p.inY0), row0[p.x1] * (p.inX1 * p.inY0),
                                    row1[p.x0] * (p.inX0 * p.inY1), row1[p.x1] * (p.inX1 * p.inY1),
                                    p.fx, p.fy))
               : 0;
}

// The source's colour and alpha at (sx, sy), bilinear. Colours take the nearest
// source pixels (clamped); alpha counts pixels outside the source as 0 unless
// `extend`, where the edge pixels extend outwards. Without `extend`, a point with
// no source pixel within one pixel gives transparent black.
inline void sampleRgba(const SourceRgba& s, float sx, float sy, bool extend, uint8_t out[4]) {
    const SamplePoint p = samplePoint(samplePosition(sx, sy, s.w, s.h, extend), s.w, s.h, extend);
    for (int k = 0; k < 3; ++k)
        out[k] = sampleColour(s.c[k] + s.stride * p.y0, s.c[k] + s.stride * p.y1, p);
    out[3] = sampleAlpha(s.c[3] + s.stride * p.y0, s.c[3] + s.stride * p.y1, p);
}

// --- Disc coverage -------------------------------------------------------------

// Area of the disc of radius r about the origin within [0, a] x [0, b], extended
// to any signs of a and b as sign(a) sign(b) times the area for |a|, |b|; the
// area within any axis-aligned rectangle is then a signed sum over its corners.
// What depends on a alone and on b alone is worked out apart, so that corners
// sharing an edge share that work.

// The integral of sqrt(r^2 - t^2) from 0 to t.
inline double discArc(double t, double r) {
    return 0.5 *
           (t * std::sqrt(std::max(0.0, r * r - t * t)) + r * r * std::asin(std::min(1.0, t / r)));
}

// The a side: its sign, |a| limited to r, its square, and the arc up to it.
struct DiscAcross {
    double sign, held, heldSquared, arc;
};

inline DiscAcross discAcross(double a, double r) {
    const double held = std::min(std::fabs(a), r);
    return {a < 0 ? -1.0 : 1.0, held, held * held, discArc(held, r)};
}

// The b side: its sign, |b| limited to r, its square, and where the circle
// crosses the line at height b (xc): up to xc the disc covers the full height b,
// then the arc.
struct DiscUp {
    double sign, held, heldSquared, fullPart, arcAtCrossing;  // b * xc, arc(xc)
};

inline DiscUp discUp(double b, double r) {
    const double held = std::min(std::fabs(b), r);
    const double heldSquared = held * held;
    const double xc = std::sqrt(std::max(0.0, r * r - heldSquared));
    return {b < 0 ? -1.0 : 1.0, held, heldSquared, held * xc, discArc(xc, r)};
}

// Both cases are worked out and one is taken: which of them holds follows the
// rim round a pixel's corners, which a branch predicts poorly. The signs are
// +-1, so applying them last changes no bit.
inline double discQuadrantArea(const DiscAcross& a, const DiscUp& b, double r) {
    const double inside = a.held * b.held;
    const double outside = b.fullPart + a.arc - b.arcAtCrossing;
    return a.sign * b.sign * (a.heldSquared + b.heldSquared <= r * r ? inside : outside);
}

// The squared distance along one axis from the disc's centre to the nearest
// and to the farthest point of the unit pixel centred d from it. Both depend
// on |d| alone and grow with it.
inline double discNearSquared(double d) {
    const double nearest = std::max(0.0, std::max(d - 0.5, -(d + 0.5)));
    return nearest * nearest;
}

inline double discFarSquared(double d) {
    const double farthest = std::max(std::fabs(d - 0.5), std::fabs(d + 0.5));
    return farthest * farthest;
}

// Whether the disc misses the unit pixel centred (dx, dy) from its centre (its
// nearest point is at least r away), and whether it covers it whole (its
// farthest point is within r). The distances grow with |dx| for a fixed dy, so
// the pixels of a row that the disc touches are one run about its centre, and
// those it covers whole another.
inline bool discMisses(double dx, double dy, double r) {
    return discNearSquared(dx) + discNearSquared(dy) >= r * r;
}

inline bool discCovers(double dx, double dy, double r) {
    return discFarSquared(dx) + discFarSquared(dy) <= r * r;
}

// The area of the disc within a pixel from the quadrant areas at its corners,
// limited to 0..1.
inline double discPixelArea(double topLeft, double topRight, double bottomLeft,
                            double bottomRight) {
    return std::clamp(bottomRight - bottomLeft - topRight + topLeft, 0.0, 1.0);
}

// The area of the disc within the pixel whose edges are x0, x1 (left and right)
// and y0, y1 (top and bottom), limited to 0..1.
inline double discPartialCoverage(const DiscAcross& x0, const DiscAcross& x1, const DiscUp& y0,
                                  const DiscUp& y1, double r) {
    return discPixelArea(discQuadrantArea(x0, y0, r), discQuadrantArea(x1, y0, r),
                         discQuadrantArea(x0, y1, r), discQuadrantArea(x1, y1, r));
}

// Fraction of the unit pixel centred (dx, dy) from the disc's centre that the
// disc covers.
inline double discCoverage(double dx, double dy, double r) {
    if (discMisses(dx, dy, r)) return 0.0;
    if (discCovers(dx, dy, r)) return 1.0;
    return discPartialCoverage(discAcross(dx - 0.5, r), discAcross(dx + 0.5, r),
                               discUp(dy - 0.5, r), discUp(dy + 0.5, r), r);
}

// The pen's rim blends reach 255 at random under overlapping discs, so the
// limits must not branch; GCC turns toByte's selects back into branches when
// the conversion follows them, so here they are the processor's own min and
// max (which take the second operand for a NaN, as toByte's selects do) and the
// conversion rounds to even, as toByte's adder does.
inline uint8_t penBlend(uint8_t p, double value, double strength) {
#if defined(__SSE2__)
    const __m128d v = _mm_set_sd(p + (value - p) * strength);
    return static_cast<uint8_t>(
        _mm_cvtsd_si32(_mm_min_sd(_mm_max_sd(v, _mm_setzero_pd()), _mm_set_sd(255.0))));
#else
    return toByte(p + (value - p) * strength);
#endif
}

}  // namespace wex::filterlib::detail
