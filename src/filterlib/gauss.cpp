// The two passes of the separable blur. Both weigh the taps at -i and +i
// together, in the order the library promises for every pixel, and both run
// the same kernel: a block of 64 pixels carried through all the taps in
// registers, the taps' pixels a fixed distance apart in a buffer of floats,
// so that a tap costs two loads and its three float operations instead of
// also reloading and storing its running sums. Along x the buffer is the row
// widened by its clamped edges; along y it is a ring of the source rows that a
// strip of 64 columns needs, which stays in the first-level cache. Wide
// weights that form a raised cosine (the effects' blurs from radius 40 on) are
// summed by moving windows instead, which give the same bytes at a cost that
// does not grow with the radius.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "filterlib/filterlib.h"
#include "filterlib/lanes.h"
#include "filterlib/pixel_math.h"
#include "filterlib/rows.h"

namespace wex::filterlib {

namespace {

using detail::Floats;
using detail::kFloatLanes;

// The weights divided by their sum over -c..c. Every tap is summed in its turn,
// also those beyond the picture, which read its clamped edge: gathering them
// into one would round differently from the order every pixel is promised.
struct Taps {
    std::vector<float> w;  // w[0..c]: centre, then offsets 1..c
    bool copy = false;     // degenerate weights: the pass copies

    int32_t reach() const { return static_cast<int32_t>(w.size()) - 1; }
};

Taps normalisedTaps(const float* weights, int32_t c) {
    Taps taps;
    const double total = detail::mirroredWeightSum(weights, c);
    if (total == 0.0) {
        taps.copy = true;
        return taps;
    }
    taps.w.resize(static_cast<size_t>(c) + 1);
    for (int32_t i = 0; i <= c; ++i)
        taps.w[i] = detail::normalisedWeight(weights, i, total);
    return taps;
}

// Eight vectors of eight floats: as many running sums as the registers hold
// beside the two loads of a tap.
constexpr int32_t kBlockVectors = 8;
constexpr int32_t kBlock = kBlockVectors * kFloatLanes;

// The sums of kBlock pixels from centre on, the taps at i being `stride`
// floats apart from one another: w0 * s(0), then wi * (s(-i) + s(+i)).
[[gnu::always_inline]] inline void sumTaps(float* __restrict acc, const float* __restrict centre,
                                           ptrdiff_t stride, const float* __restrict taps,
                                           int32_t reach) {
    Floats a[kBlockVectors];
#pragma GCC unroll 8
    for (int k = 0; k < kBlockVectors; ++k)
        a[k] = taps[0] * detail::loadFloats(centre + k * kFloatLanes);
    for (int32_t i = 1; i <= reach; ++i) {
        const float wi = taps[i];
        const float* lo = centre - i * stride;
        const float* hi = centre + i * stride;
#pragma GCC unroll 8
        for (int k = 0; k < kBlockVectors; ++k)
            a[k] += wi * (detail::loadFloats(lo + k * kFloatLanes) +
                          detail::loadFloats(hi + k * kFloatLanes));
    }
#pragma GCC unroll 8
    for (int k = 0; k < kBlockVectors; ++k)
        detail::storeFloats(acc + k * kFloatLanes, a[k]);
}

[[gnu::always_inline]] inline void sumsToBytes(uint8_t* __restrict out, const float* __restrict acc,
                                               int32_t n) {
    for (int32_t x = 0; x < n; ++x)
        out[x] = detail::toByte(acc[x]);
}

// One row along x from a row widened by `reach` clamped pixels on each side and
// with room for a whole last block after them; acc has room for whole blocks.
WEX_ROW_KERNEL
void blurRowAlongX(uint8_t* __restrict out, const float* __restrict padded, float* __restrict acc,
                   int32_t w, const float* __restrict taps, int32_t reach) {
    const float* centre = padded + reach;
    for (int32_t x = 0; x < w; x += kBlock)
        sumTaps(acc + x, centre + x, 1, taps, reach);
    sumsToBytes(out, acc, w);
}

// One row of a strip along y: centre is the row's place in the ring, the taps'
// rows kBlock floats apart. The ring's newest row comes in first, as floats at
// its two places, `span` floats apart.
WEX_ROW_KERNEL
void blurStripRowAlongY(uint8_t* __restrict out, const float* centre, float* incoming,
                        ptrdiff_t span, const uint8_t* __restrict bytes,
                        const float* __restrict taps, int32_t reach, int32_t n) {
    for (int32_t x = 0; x < n; ++x)
        incoming[x] = incoming[x + span] = static_cast<float>(bytes[x]);
    float acc[kBlock];
    sumTaps(acc, centre, kBlock, taps, reach);
    sumsToBytes(out, acc, n);
}

void copyPicture(uint8_t* d, const uint8_t* s, int32_t w, int64_t first, int64_t end) {
    const ptrdiff_t stride = ptrdiff_t{w} + 1;
    for (int64_t y = first; y < end; ++y)
        std::copy_n(detail::rowAt(s, stride, y), w, detail::rowAt(d, stride, y));
}

size_t wholeBlocks(int32_t n) {
    return (static_cast<size_t>(n) + kBlock - 1) / kBlock * kBlock;
}

void blurBandAlongX(uint8_t* d, const uint8_t* s, int32_t w, const Taps& taps, int64_t first,
                    int64_t end) {
    if (taps.copy) return copyPicture(d, s, w, first, end);
    const ptrdiff_t stride = ptrdiff_t{w} + 1;
    const int32_t reach = taps.reach();
    // The room after the widened row is summed into lanes that are not kept.
    std::vector<float> padded(2 * static_cast<size_t>(reach) + wholeBlocks(w));
    std::vector<float> acc(wholeBlocks(w));
    for (int64_t y = first; y < end; ++y) {
        detail::padRow(padded.data(), detail::rowAt(s, stride, y), w, reach);
        blurRowAlongX(detail::rowAt(d, stride, y), padded.data(), acc.data(), w, taps.w.data(),
                      reach);
    }
}

// The rows around one strip of columns, as floats. Each row of the picture
// (clamped) is kept at two places a whole ring apart, so that rows y - reach to
// y + reach always lie one after the other, kBlock floats apart.
class StripRing {
  public:
    StripRing(int32_t reach, int64_t top)
        : reach_(reach),
          size_(2 * reach + 1),
          top_(top),
          rows_(detail::cacheAligned(storage_, 2 * static_cast<size_t>(size_) * kBlock)) {}

    // Loads row r; rows are loaded in order from `top` on.
    void load(const uint8_t* s, ptrdiff_t stride, int32_t h, int32_t x0, int32_t n, int64_t r) {
        float* at = slot(r);
        detail::padRow(at, detail::rowAt(s, stride, detail::clampIndex(r, h)) + x0, n, 0);
        std::copy_n(at, kBlock, at + span());
    }

    // The first of row r's two places, the other `span` floats after it.
    float* slot(int64_t r) { return rows_ + place(r) * kBlock; }
    ptrdiff_t span() const { return static_cast<ptrdiff_t>(size_) * kBlock; }

    // Row y, with rows y - reach to y + reach loaded.
    const float* around(int64_t y) const { return rows_ + (place(y - reach_) + reach_) * kBlock; }

  private:
    ptrdiff_t place(int64_t r) const { return static_cast<ptrdiff_t>((r - top_) % size_); }

    int32_t reach_, size_;
    int64_t top_;  // the first row loaded, whose place is 0
    std::vector<float> storage_;
    float* rows_;
};

void blurBandAlongY(uint8_t* d, const uint8_t* s, int32_t w, int32_t h, const Taps& taps,
                    int64_t first, int64_t end) {
    if (taps.copy) return copyPicture(d, s, w, first, end);
    const ptrdiff_t stride = ptrdiff_t{w} + 1;
    const int32_t reach = taps.reach();
    StripRing ring(reach, first - reach);
    for (int32_t x0 = 0; x0 < w; x0 += kBlock) {
        const int32_t n = std::min(kBlock, w - x0);
        for (int64_t r = first - reach; r < first + reach; ++r)
            ring.load(s, stride, h, x0, n, r);
        for (int64_t y = first; y < end; ++y)
            blurStripRowAlongY(detail::rowAt(d, stride, y) + x0, ring.around(y),
                               ring.slot(y + reach), ring.span(),
                               detail::rowAt(s, stride, detail::clampIndex(y + reach, h)) + x0,
                               taps.w.data(), reach, n);
    }
}

// --- Raised-cosine weights: sums of windows instead of taps -------------------
//
// The effects' weights are a raised cosine, a + b cos(theta i). The sum over the
// window -c..c of position p is then a times the box sum of s(k) plus b times
// cos(theta p) sum s(k) cos(theta k) + sin(theta p) sum s(k) sin(theta k). Each of
// those sums moves along the axis with one sample in and one out, so a pixel
// costs a handful of float operations instead of c + 1 taps. The cosines and
// sines are split into a coarse and a fine part, each on a grid of binary
// fractions fine enough and coarse enough that every product with a byte and
// every sum of a window's products is a float without rounding: the moving sums
// are exact, however long the axis.
//
// The taps' float sum rounds differently, but never by more than a bound worked
// out below from the actual weights, and neither does the window sum. Where the
// window sum lies farther than the two bounds from a rounding boundary (k + 1/2),
// both round to the same byte; the few pixels nearer to one are summed again,
// tap by tap, in the library's order. The bytes are therefore the taps' bytes.

struct CosineModel {
    bool usable = false;
    double a = 0.0, b = 0.0, theta = 0.0;  // weight of offset i: a + b cos(theta i)
    int32_t coarse = 0, fine = 0;          // the grids of the split: 2^-coarse, 2^-fine
    double bound = 0.0;                    // never exceeded by |taps' float sum - window sum|
};

// Lines (rows along x, columns along y) blurred side by side, one float lane each.
constexpr int32_t kLines = detail::kFloatLanes;
// Below this reach the taps are cheaper than the windows.
constexpr int32_t kMinCosineReach = 20;
// Above this bound too many pixels would need their taps summed again.
constexpr double kMaxCosineBound = 1.0 / 256;

// The raised cosine through the taps, and the bound, for an axis of `length`
// pixels. theta comes from the tap whose weight is nearest half the centre's,
// where the cosine is steepest and the fit least sensitive to rounding; how
// well the fit holds at every tap is measured, not assumed.
CosineModel cosineModel(const Taps& taps, int32_t length) {
    CosineModel m;
    const int32_t c = taps.copy ? 0 : taps.reach();
    if (c < kMinCosineReach || !(taps.w[0] > 0.0f)) return m;
    const double w0 = taps.w[0];
    int32_t mid = 1;
    for (int32_t i = 2; i <= c; ++i)
        if (std::fabs(taps.w[i] / w0 - 0.5) < std::fabs(taps.w[mid] / w0 - 0.5)) mid = i;
    const double r = 2.0 * taps.w[mid] / w0 - 1.0;
    if (!(r > -1.0 && r < 1.0)) return m;
    m.a = m.b = w0 / 2.0;
    m.theta = std::acos(r) / mid;

    // The split: a window holds 2c + 1 samples, and one more while it moves.
    // Coarse parts m / 2^coarse (|m| <= 2^coarse) times bytes, summed over the
    // window, stay below 2^24 / 2^coarse; the fine parts, below 2^-(coarse + 1)
    // in size, on a grid of 2^-fine, do the same.
    const double products = 255.0 * (2.0 * c + 2.0);
    m.coarse = 0;
    while (std::ldexp(products, m.coarse + 1) <= 16777216.0)
        ++m.coarse;
    m.fine = 2 * m.coarse + 1;
    if (m.coarse < 4) return m;

    double deviation = 0.0, sum = 0.0;
    for (int32_t i = 0; i <= c; ++i) {
        if (!(taps.w[i] >= 0.0f)) return m;
        const double times = i == 0 ? 1.0 : 2.0;
        deviation += times * std::fabs(taps.w[i] - (m.a + m.b * std::cos(m.theta * i)));
        sum += times * taps.w[i];
    }
    constexpr double u = 1.0 / (1 << 24);  // a float's relative rounding error
    // The taps: each pair s(-i) + s(+i) is a whole number below 2^24, so exact;
    // the c + 1 products and c sums of the dot product are off by at most
    // gamma(c + 1) times the sum of |w s| (the standard bound for a dot product
    // summed in order, gamma(n) = n u / (1 - n u)).
    const double n = c + 1.0;
    const double summing = n * u / (1.0 - n * u) * 255.0 * sum;
    // The model against the float weights; the split, whose cosine and sine
    // are each off by at most half the fine grid, e and f, so that turned by
    // the phase, e cos + f sin, they are off by at most sqrt(e^2 + f^2); and
    // the double cosines and sines of angles up to theta (length + 2c) against
    // the exact ones (a few units of 2^-52 relative to the angle, with the
    // angle's own rounding), counted for the cosine and the sine.
    const double split = std::sqrt(2.0) * std::ldexp(1.0, -m.fine - 1);
    const double angles = 8.0 * std::ldexp(1.0, -52) * (1.0 + m.theta * (length + 2.0 * c));
    const double model =
        255.0 * deviation + std::fabs(m.b) * 255.0 * (2.0 * c + 1.0) * (split + angles);
    // The turn in floats, a box + (b cos * (cosHi + cosLo) + b sin * (sinHi +
    // sinLo)): every window sum is below M = 255 (2c + 2) (1 + 2^-coarse), so
    // the two sums of parts, the two phases, their two products and their sum
    // round by at most 8 u b M in all (the last counted twice), a's product by
    // u a M, and the final sum, below 256, by 256 u. Ten times u b M is kept.
    const double big = products * (1.0 + std::ldexp(1.0, -m.coarse));
    const double turning = u * (10.0 * std::fabs(m.b) * big + std::fabs(m.a) * big + 256.0);
    m.bound = summing + model + turning;
    // Weights of 0 or more whose sum keeps every result below 255.5 need no
    // limiting to 0..255 after rounding.
    m.usable = m.bound < kMaxCosineBound && 255.0 * sum + m.bound < 255.5;
    return m;
}

// out[p][line] = the rounded window sum of position p of kLines lines, p in
// 0..count-1, near[p][line] nonzero where it lies within the bound of a rounding
// boundary (so the taps may round the other way), undecided[p] whether any
// does. in[k][line] holds sample k - c of each line (clamped at its ends), k in
// 0..count + 2c - 1; positions lie `stride` elements apart in `in`, `out` and
// `near`. parts[k] = the coarse and fine cosine, coarse and fine sine of
// theta k; phase[p] = cos and sin of theta (p + c), times b.
WEX_ROW_KERNEL
void cosineWindowSums(int32_t* __restrict out, int32_t* __restrict near,
                      uint8_t* __restrict undecided, const float* __restrict in,
                      const float* __restrict parts, const float* __restrict phase, float a,
                      float limit, int32_t c, int32_t count, ptrdiff_t stride) {
    constexpr float kShift = 12582912.0f;  // 1.5 * 2^23: rounds a float
    Floats box = {}, cosHi = {}, cosLo = {}, sinHi = {}, sinLo = {};
    for (int32_t k = 0; k <= 2 * c; ++k) {
        const Floats v = detail::loadFloats(in + k * stride);
        const float* q = parts + 4 * k;
        box += v;
        cosHi += q[0] * v;
        cosLo += q[1] * v;
        sinHi += q[2] * v;
        sinLo += q[3] * v;
    }
    for (int32_t p = 0;; ++p) {
        const Floats sum =
            a * box + (phase[2 * p] * (cosHi + cosLo) + phase[2 * p + 1] * (sinHi + sinLo));
        const Floats rounded = (sum + kShift) - kShift;
        const Floats off = sum - rounded;
        const detail::Ints close = (off >= limit) | (off <= -limit);
        const detail::Ints whole = __builtin_convertvector(rounded, detail::Ints);
        std::memcpy(out + p * stride, &whole, sizeof whole);
        std::memcpy(near + p * stride, &close, sizeof close);
        uint64_t any[4];
        std::memcpy(any, &close, sizeof any);
        undecided[p] = (any[0] | any[1] | any[2] | any[3]) != 0;
        if (p + 1 == count) break;
        const int32_t kin = p + 2 * c + 1;
        const Floats vin = detail::loadFloats(in + kin * stride);
        const Floats vout = detail::loadFloats(in + p * stride);
        const float* qin = parts + 4 * kin;
        const float* qout = parts + 4 * p;
        box += vin - vout;
        cosHi += qin[0] * vin - qout[0] * vout;
        cosLo += qin[1] * vin - qout[1] * vout;
        sinHi += qin[2] * vin - qout[2] * vout;
        sinLo += qin[3] * vin - qout[3] * vout;
    }
}

WEX_ROW_KERNEL
void narrowToBytes(uint8_t* __restrict out, const int32_t* __restrict in, size_t n) {
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>(in[i]);
}

WEX_ROW_KERNEL
void widenToFloats(float* __restrict out, const uint8_t* __restrict in, size_t n) {
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<float>(in[i]);
}

// The taps' own sum, in the library's order, for the lines of one position
// that the window sums leave undecided.
void sumByTaps(int32_t* out, const int32_t* near, const float* centre, ptrdiff_t stride,
               const Taps& taps, int32_t c, int32_t lines) {
    for (int32_t j = 0; j < lines; ++j) {
        if (!near[j]) continue;
        const float* at = centre + j;
        float acc = taps.w[0] * at[0];
        for (int32_t i = 1; i <= c; ++i)
            acc += taps.w[i] * (at[-i * stride] + at[i * stride]);
        out[j] = detail::toByte(acc);
    }
}

typedef uint8_t Bytes16 __attribute__((vector_size(16)));
typedef uint16_t Shorts8 __attribute__((vector_size(16)));
typedef uint32_t Words4 __attribute__((vector_size(16)));
typedef uint64_t Longs2 __attribute__((vector_size(16)));

// dst[i * dstStride + j] = src[j * srcStride + i] for i, j in 0..7: interleaves
// bytes, then pairs, then fours of the eight rows.
void transpose8x8(uint8_t* __restrict dst, ptrdiff_t dstStride, const uint8_t* __restrict src,
                  ptrdiff_t srcStride) {
    Bytes16 r[8];
    for (int j = 0; j < 8; ++j) {
        uint64_t row;
        std::memcpy(&row, src + j * srcStride, sizeof row);
        r[j] = reinterpret_cast<Bytes16>(Longs2{row, 0});
    }
    const Bytes16 bytes = {0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23};
    Shorts8 a[4];
    for (int j = 0; j < 4; ++j)
        a[j] = reinterpret_cast<Shorts8>(shuffleLanes(r[2 * j], r[2 * j + 1], bytes));
    const Shorts8 low = {0, 8, 1, 9, 2, 10, 3, 11}, high = {4, 12, 5, 13, 6, 14, 7, 15};
    const Words4 b[4] = {reinterpret_cast<Words4>(shuffleLanes(a[0], a[1], low)),
                         reinterpret_cast<Words4>(shuffleLanes(a[0], a[1], high)),
                         reinterpret_cast<Words4>(shuffleLanes(a[2], a[3], low)),
                         reinterpret_cast<Words4>(shuffleLanes(a[2], a[3], high))};
    const Words4 lo = {0, 4, 1, 5}, hi = {2, 6, 3, 7};
    const Longs2 cols[4] = {reinterpret_cast<Longs2>(shuffleLanes(b[0], b[2], lo)),
                            reinterpret_cast<Longs2>(shuffleLanes(b[0], b[2], hi)),
                            reinterpret_cast<Longs2>(shuffleLanes(b[1], b[3], lo)),
                            reinterpret_cast<Longs2>(shuffleLanes(b[1], b[3], hi))};
    for (int i = 0; i < 8; ++i) {
        const uint64_t column = cols[i / 2][i % 2];
        std::memcpy(dst + i * dstStride, &column, sizeof column);
    }
}

// The split cosines and sines of theta k along one axis, k counted from c
// before its first pixel, and for each pixel p the phase that turns its window
// sums back, b cos(theta (p + c)) and b sin(theta (p + c)).
struct CosineTables {
    CosineTables(const CosineModel& m, int32_t c, int32_t length)
        : parts(4 * (static_cast<size_t>(length) + 2 * c)), phase(2 * static_cast<size_t>(length)) {
        auto split = [&](double v, float* to) {
            const double coarse = std::ldexp(std::nearbyint(std::ldexp(v, m.coarse)), -m.coarse);
            to[0] = static_cast<float>(coarse);
            to[1] = static_cast<float>(
                std::ldexp(std::nearbyint(std::ldexp(v - coarse, m.fine)), -m.fine));
        };
        for (size_t k = 0; k < parts.size() / 4; ++k) {
            const double angle = m.theta * static_cast<double>(k);
            split(std::cos(angle), &parts[4 * k]);
            split(std::sin(angle), &parts[4 * k + 2]);
        }
        for (int32_t p = 0; p < length; ++p) {
            phase[2 * p] = static_cast<float>(m.b * std::cos(m.theta * (p + c)));
            phase[2 * p + 1] = static_cast<float>(m.b * std::sin(m.theta * (p + c)));
        }
    }

    std::vector<float> parts, phase;
};

// How far from a whole number a window sum must lie to round as the taps'
// sum does, as a float no larger than the exact 1/2 - bound.
float limit(const CosineModel& m) {
    return std::nextafter(static_cast<float>(0.5 - m.bound), 0.0f);
}

// The buffers of one band: `count` positions of `width` lines (whole groups of
// kLines), from position `first` of the axis on; positions lie `width` bytes
// apart.
struct CosineBand {
    CosineBand(int32_t c, int64_t first, int32_t count, int32_t width)
        : c(c),
          first(first),
          count(count),
          width(width),
          in(static_cast<size_t>(count + 2 * c) * width),
          samples(in.size()),
          whole(static_cast<size_t>(count) * width),
          near(whole.size()),
          out(whole.size()),
          undecided(static_cast<size_t>(count)) {}

    // Sums the first `lines` lines of `in` into `out`, every byte as the taps
    // give it.
    void run(const CosineModel& m, const CosineTables& t, const Taps& taps, int32_t lines) {
        if (count <= 0) return;
        widenToFloats(samples.data(), in.data(), in.size());
        for (int32_t g = 0; g < lines; g += kLines) {
            cosineWindowSums(&whole[g], &near[g], undecided.data(), &samples[g],
                             &t.parts[4 * first], &t.phase[2 * first], static_cast<float>(m.a),
                             limit(m), c, count, width);
            for (int32_t p = 0; p < count; ++p)
                if (undecided[p])
                    sumByTaps(&whole[p * width + g], &near[p * width + g],
                              &samples[(p + c) * width + g], width, taps, c,
                              std::min(kLines, lines - g));
        }
        narrowToBytes(out.data(), whole.data(), whole.size());
    }

    int32_t c;
    int64_t first;
    int32_t count, width;
    std::vector<uint8_t> in;
    std::vector<float> samples;
    std::vector<int32_t> whole, near;
    std::vector<uint8_t> out, undecided;
};

// Rows first..end-1 along x, kLines rows at a time, each row a line; the
// rows go in and come out through transposes of 8 x 8 bytes where they are whole.
void cosineBandAlongX(uint8_t* d, const uint8_t* s, int32_t w, const Taps& taps,
                      const CosineModel& m, const CosineTables& t, CosineBand& band, int64_t first,
                      int64_t end) {
    const ptrdiff_t stride = ptrdiff_t{w} + 1;
    const int32_t c = band.c;
    const int32_t whole = w / 8 * 8;
    for (int64_t y0 = first; y0 < end; y0 += kLines) {
        const auto lines = static_cast<int32_t>(std::min<int64_t>(kLines, end - y0));
        const uint8_t* in = detail::rowAt(s, stride, y0);
        uint8_t* out = detail::rowAt(d, stride, y0);
        const int32_t transposed = lines == kLines ? whole : 0;
        for (int32_t x = 0; x < transposed; x += 8)
            transpose8x8(&band.in[(x + c) * kLines], kLines, in + x, stride);
        for (int32_t j = 0; j < lines; ++j) {
            auto load = [&](int32_t k) {
                band.in[k * kLines + j] = in[j * stride + detail::clampIndex(k - c, w)];
            };
            for (int32_t k = 0; k < c; ++k)
                load(k);
            for (int32_t k = transposed + c; k < w + 2 * c; ++k)
                load(k);
        }
        band.run(m, t, taps, lines);
        for (int32_t x = 0; x < transposed; x += 8)
            transpose8x8(out + x, stride, &band.out[x * kLines], kLines);
        for (int32_t j = 0; j < lines; ++j)
            for (int32_t x = transposed; x < w; ++x)
                out[j * stride + x] = band.out[x * kLines + j];
    }
}

// Columns along y taken at once: a row of the strip is a whole cache line.
constexpr int32_t kStrip = 8 * kLines;

// The band's rows along y, kStrip columns at a time, each column a line.
void cosineBandAlongY(uint8_t* d, const uint8_t* s, int32_t w, int32_t h, const Taps& taps,
                      const CosineModel& m, const CosineTables& t, CosineBand& band) {
    const ptrdiff_t stride = ptrdiff_t{w} + 1;
    const int32_t c = band.c;
    for (int32_t x0 = 0; x0 < w; x0 += kStrip) {
        const int32_t lines = std::min(kStrip, w - x0);
        for (int32_t k = 0; k < band.count + 2 * c; ++k)
            std::memcpy(&band.in[k * kStrip],
                        detail::rowAt(s, stride, detail::clampIndex(band.first - c + k, h)) + x0,
                        lines);
        band.run(m, t, taps, lines);
        for (int32_t p = 0; p < band.count; ++p)
            std::memcpy(detail::rowAt(d, stride, band.first + p) + x0, &band.out[p * kStrip],
                        lines);
    }
}

int64_t passWork(int32_t w, const Taps& taps) {
    return 3 * int64_t{w} * (2 + taps.w.size());
}

}  // namespace
void xFastGaussPass1(uint8_t* dR, uint8_t* dG, uint8_t* dB, const uint8_t* sR, const uint8_t* sG,
                     const uint8_t* sB, int32_t W, int32_t H, const float* weights, int32_t c) {
    if (W <= 0 || H <= 0) return;
    const Taps taps = normalisedTaps(weights, c);
    const CosineModel model = cosineModel(taps, W);
    const CosineTables tables = model.usable ? CosineTables(model, c, W) : CosineTables({}, 0, 0);
    detail::parallelRows(H, passWork(W, taps), [&](int64_t first, int64_t end) {
        if (model.usable) {
            CosineBand band(c, 0, W, kLines);
            cosineBandAlongX(dR, sR, W, taps, model, tables, band, first, end);
            cosineBandAlongX(dG, sG, W, taps, model, tables, band, first, end);
            cosineBandAlongX(dB, sB, W, taps, model, tables, band, first, end);
            return;
        }
        blurBandAlongX(dR, sR, W, taps, first, end);
        blurBandAlongX(dG, sG, W, taps, first, end);
        blurBandAlongX(dB, sB, W, taps, first, end);
    });
}

void xFastGaussPass2(uint8_t* dR, uint8_t* dG, uint8_t* dB, const uint8_t* sR, const uint8_t* sG,
                     const uint8_t* sB, int32_t W, int32_t H, const float* weights, int32_t c) {
    if (W <= 0 || H <= 0) return;
    const Taps taps = normalisedTaps(weights, c);
    const CosineModel model = cosineModel(taps, H);
    const CosineTables tables = model.usable ? CosineTables(model, c, H) : CosineTables({}, 0, 0);
    detail::parallelRows(H, passWork(W, taps), [&](int64_t first, int64_t end) {
        if (model.usable) {
            CosineBand band(c, first, static_cast<int32_t>(end - first), kStrip);
            cosineBandAlongY(dR, sR, W, H, taps, model, tables, band);
            cosineBandAlongY(dG, sG, W, H, taps, model, tables, band);
            cosineBandAlongY(dB, sB, W, H, taps, model, tables, band);
            return;
        }
        blurBandAlongY(dR, sR, W, H, taps, first, end);
        blurBandAlongY(dG, sG, W, H, taps, first, end);
        blurBandAlongY(dB, sB, W, H, taps, first, end);
    });
}

}  // namespace wex::filterlib
