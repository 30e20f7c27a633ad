#include "effects/blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/families.h"
#include "effects/rotate_vector.h"
#include "filterlib/filterlib.h"
#include "pixels/rounding.h"
#include "pixels/row_kernel.h"

namespace wex {

namespace fl = filterlib;

namespace {

// D = S + max(D - S, 0), limited to 255: the lighter of the two, over every
// byte of R, G and B.
void lightenWithSource(EffectFrame& f) {
    for (int c = 0; c < 3; ++c) {
        const uint8_t* s = f.S.channel(c).data();
        uint8_t* d = f.D.channel(c).data();
        const size_t n = f.D.channel(c).size();
        for (size_t i = 0; i < n; ++i)
            d[i] = std::max(s[i], d[i]);
    }
}

}  // namespace

void simpleBlur(EffectFrame& f, float blur) {
    fl::ConvolveAlpha(f.D.r.data(), f.D.g.data(), f.D.b.data(), f.S.r.data(), f.S.g.data(),
                      f.S.b.data(), f.S.a.data(), f.mode, static_cast<int16_t>(f.W),
                      static_cast<int16_t>(f.H), 1, 1, 1, 1, 1, 1, 1, 1, 1, 9, 0);
    MixWithSource(f, blur);
}

void blurKey(EffectFrame& f) {
    fl::Convolve8(f.D.a.data(), f.S.a.data(), static_cast<int16_t>(f.W), static_cast<int16_t>(f.H),
                  1, 1, 1, 1, 1, 1, 1, 1, 1, 9, 0);
}

std::vector<float> gaussianWeights(int32_t radius) {
    if (radius < 2) return {};
    const int32_t n = 2 * (radius / 2);
    const int32_t half = n / 2;
    std::vector<float> weights(static_cast<size_t>(half) + 3, 0.0f);
    for (int32_t i = 0; i <= half; ++i) {
        const double angle = 0.0174 * (360.0 * i / n);
        weights[i] = static_cast<float>((1 + std::cos(angle)) / 2);
    }
    return weights;
}

void GaussianBlurPlanes(EffectFrame& f, int32_t radius, EffectScratch& scratch) {
    const std::vector<float> weights = gaussianWeights(radius);
    if (weights.empty()) return;
    const int32_t half = static_cast<int32_t>(weights.size()) - 3;
    // The first pass writes the whole picture of the work planes, and the
    // second reads nothing else.
    auto& [r, g, b] = scratch.bytes;
    for (Plane& p : scratch.bytes)
        p.reshapeForOverwrite(f.W, f.H);
    fl::xFastGaussPass1(r.data(), g.data(), b.data(), f.S.r.data(), f.S.g.data(), f.S.b.data(), f.W,
                        f.H, weights.data(), half);
    fl::xFastGaussPass2(f.D.r.data(), f.D.g.data(), f.D.b.data(), r.data(), g.data(), b.data(), f.W,
                        f.H, weights.data(), half);
}

void gaussianBlur(EffectFrame& f, int32_t radius, float dissolve, EffectScratch& scratch) {
    GaussianBlurPlanes(f, radius, scratch);
    MixWithSource(f, dissolve);
}

void lightDiffusion(EffectFrame& f, int32_t radius, float level, EffectScratch& scratch) {
    GaussianBlurPlanes(f, radius, scratch);
    lightenWithSource(f);
    MixWithSource(f, level);
}

MotionOffset motionOffset(float angle, float length) {
    float x = length, y = 0.0f;
    RotateVector(angle, x, y);
    return {floorInt(x), floorInt(y)};
}

void motionBlur(EffectFrame& f, float angle, float length) {
    const MotionOffset o = motionOffset(angle, length);
    fl::FastMotionBlur(f.S.r.data(), f.S.g.data(), f.S.b.data(), f.S.a.data(), f.D.r.data(),
                       f.D.g.data(), f.D.b.data(), f.mode, f.W, f.H, 0, 0, o.dx, o.dy, 1);
}

void zoomBlur(EffectFrame& f, float centerX, float centerY, float factor, float quality) {
    const int32_t steps = std::max(roundEven(quality / 3.0), 2);
    const int32_t cx = roundEven(centerX / 100.0f * static_cast<float>(f.W));
    const int32_t cy = roundEven(centerY / 100.0f * static_cast<float>(f.H));
    fl::FastZoom(f.S.r.data(), f.S.g.data(), f.S.b.data(), f.S.a.data(), f.D.r.data(), f.D.g.data(),
                 f.D.b.data(), f.mode, f.W - 1, f.H - 1, cx, cy, steps, factor / 400.0f);
}

namespace {

// Where the samples of "Mystic vision" fall along one axis: sample j of pixel
// p is round((p - centre) * t_j + centre), limited to 0..last, with t_0 = 1 and
// each next t smaller by m / count. The t_j are the same for every pixel, so
// each axis gets one table, [j][p].
std::vector<int32_t> mysticSamples(const std::vector<float>& ts, int32_t centre, int32_t last) {
    std::vector<int32_t> at(ts.size() * static_cast<size_t>(last + 1));
    for (size_t j = 0; j < ts.size(); ++j)
        for (int32_t p = 0; p <= last; ++p)
            at[j * static_cast<size_t>(last + 1) + p] =
                clampTo(roundEven(static_cast<double>(p - centre) * ts[j] + centre), 0, last);
    return at;
}

typedef uint8_t Bytes16 __attribute__((vector_size(16)));
typedef uint16_t Sums16 __attribute__((vector_size(32)));
constexpr int32_t kMysticBlock = 16;

// The columns of sample j of blocks of 16 pixels, when they lie within 16
// bytes of the block's first (as they do for samples drawn towards the
// centre, each no more than one column from its neighbour's): base[j][b] is
// that first column and order[j][b] where each pixel reads from it. base is -1
// for the other blocks (a last one that is not whole, one whose bytes would
// reach past a row, samples drawn outwards), which read their columns one by one.
struct MysticBlocks {
    MysticBlocks(const std::vector<int32_t>& columns, size_t count, int32_t width)
        : blocks((width + kMysticBlock - 1) / kMysticBlock),
          base(count * static_cast<size_t>(blocks)),
          order(base.size() * kMysticBlock) {
        for (size_t j = 0; j < count; ++j)
            for (int32_t b = 0; b < blocks; ++b) {
                const int32_t* at = &columns[j * static_cast<size_t>(width) + b * kMysticBlock];
                const size_t k = j * static_cast<size_t>(blocks) + b;
                bool near = (b + 1) * kMysticBlock <= width && at[0] + kMysticBlock <= width;
                for (int32_t i = 0; near && i < kMysticBlock; ++i) {
                    near = at[i] - at[0] >= 0 && at[i] - at[0] < kMysticBlock;
                    order[k * kMysticBlock + i] = static_cast<uint8_t>(at[i] - at[0]);
                }
                base[k] = near ? at[0] : -1;
            }
    }

    int32_t blocks;
    std::vector<int32_t> base;
    std::vector<uint8_t> order;
};

// The integer sums of the samples of one row of each channel, for sums below
// 2^16: rows[c][j] is the source row of sample j, columns[j] its columns.
// A block of 16 pixels whose columns lie close together takes each sample
// with one load and a shuffle of bytes, the sums kept in registers.
WEX_ROW_KERNEL
void mysticSums(uint16_t* const* __restrict sums, const uint8_t* const* const* __restrict rows,
                const int32_t* __restrict columns, const MysticBlocks& blocks, int32_t count,
                int32_t width) {
    for (int32_t b = 0; b < blocks.blocks; ++b) {
        const int32_t x0 = b * kMysticBlock;
        Sums16 r = {}, g = {}, bl = {};
        for (int32_t j = 0; j < count; ++j) {
            const size_t k = static_cast<size_t>(j) * blocks.blocks + b;
            const int32_t base = blocks.base[k];
            Bytes16 v[3];
            if (base >= 0) {
                Bytes16 order;
                std::memcpy(&order, &blocks.order[k * kMysticBlock], sizeof order);
#pragma GCC unroll 3
                for (int c = 0; c < 3; ++c) {
                    std::memcpy(&v[c], rows[c][j] + base, sizeof v[c]);
                    v[c] = permuteLanes(v[c], order);
                }
            } else {
                const int32_t* at = columns + static_cast<size_t>(j) * width + x0;
                for (int c = 0; c < 3; ++c)
                    for (int32_t i = 0; i < kMysticBlock; ++i)
                        v[c][i] = x0 + i < width ? rows[c][j][at[i]] : 0;
            }
            r += __builtin_convertvector(v[0], Sums16);
            g += __builtin_convertvector(v[1], Sums16);
            bl += __builtin_convertvector(v[2], Sums16);
        }
        std::memcpy(sums[0] + x0, &r, sizeof r);
        std::memcpy(sums[1] + x0, &g, sizeof g);
        std::memcpy(sums[2] + x0, &bl, sizeof bl);
    }
}

// D = the lighter of S and sum / count (truncated). The quotient of sums below
// 2^16 in floats is within far less than 1 / count of the exact one, so it
// truncates to the same whole number.
WEX_ROW_KERNEL
void mysticMeans(uint8_t* __restrict out, const uint8_t* __restrict source,
                 const uint16_t* __restrict sums, float count, int32_t width) {
    for (int32_t x = 0; x < width; ++x) {
        const auto mean = static_cast<uint8_t>(static_cast<float>(sums[x]) / count);
        out[x] = mean > source[x] ? mean : source[x];
    }
}

}  // namespace

void mysticVision(EffectFrame& f, float centerX, float centerY, float factor, float quality) {
    const int32_t fx = floorInt(f.W * static_cast<double>(centerX) / 100);
    const int32_t fy = floorInt(f.H * static_cast<double>(centerY) / 100);
    const int32_t count = std::max(floorInt(quality / 4.0), 1);
    float m = factor / 100.0f;
    if (m == 0.0f) m = 0.0001f;

    std::vector<float> ts(static_cast<size_t>(count));
    float t = 1.0f;
    for (float& tj : ts) {
        tj = t;
        t = static_cast<float>(t - static_cast<double>(m) / count);
    }
    const std::vector<int32_t> columns = mysticSamples(ts, fx, f.W);
    const std::vector<int32_t> rows = mysticSamples(ts, fy, f.H);
    const int32_t width = f.W + 1;
    const size_t height = static_cast<size_t>(f.H) + 1;

    if (count <= 65535 / 255) {
        const MysticBlocks blocks(columns, ts.size(), width);
        const size_t padded = static_cast<size_t>(blocks.blocks) * kMysticBlock;
        std::vector<uint16_t> sumR(padded), sumG(padded), sumB(padded);
        uint16_t* const sums[3] = {sumR.data(), sumG.data(), sumB.data()};
        std::vector<const uint8_t*> sampleRows(3 * ts.size());
        const uint8_t* const* channelRows[3] = {&sampleRows[0], &sampleRows[ts.size()],
                                                &sampleRows[2 * ts.size()]};
        for (int32_t y = 0; y <= f.H; ++y) {
            for (int c = 0; c < 3; ++c)
                for (size_t j = 0; j < ts.size(); ++j)
                    sampleRows[c * ts.size() + j] = f.S.channel(c).row(rows[j * height + y]);
            mysticSums(sums, channelRows, columns.data(), blocks, count, width);
            for (int c = 0; c < 3; ++c)
                mysticMeans(f.D.channel(c).row(y), f.S.channel(c).row(y), sums[c],
                            static_cast<float>(count), width);
        }
        return;
    }

    // sum / count for every sum the samples can reach, without a division per byte.
    std::vector<uint8_t> mean(static_cast<size_t>(255) * count + 1);
    for (size_t sum = 0; sum < mean.size(); ++sum)
        mean[sum] = static_cast<uint8_t>(sum / count);

    std::vector<int32_t> sumR(width), sumG(width), sumB(width);
    for (int32_t y = 0; y <= f.H; ++y) {
        std::fill(sumR.begin(), sumR.end(), 0);
        std::fill(sumG.begin(), sumG.end(), 0);
        std::fill(sumB.begin(), sumB.end(), 0);
        for (size_t j = 0; j < ts.size(); ++j) {
            const int32_t py = rows[j * height + y];
            const uint8_t *r = f.S.r.row(py), *g = f.S.g.row(py), *b = f.S.b.row(py);
            const int32_t* px = &columns[j * width];
            for (int32_t x = 0; x < width; ++x) {
                const int32_t p = px[x];
                sumR[x] += r[p];
                sumG[x] += g[p];
                sumB[x] += b[p];
            }
        }
        uint8_t *dr = f.D.r.row(y), *dg = f.D.g.row(y), *db = f.D.b.row(y);
        for (int32_t x = 0; x < width; ++x) {
            dr[x] = mean[sumR[x]];
            dg[x] = mean[sumG[x]];
            db[x] = mean[sumB[x]];
        }
    }
    lightenWithSource(f);
}

void registerBlurEffects(EffectTable& table) {
    table["Simple blur"] = [](EffectFrame& f, const Slots& v, EffectState&) {
        simpleBlur(f, v[0]);
    };
    table["Gaussian blur"] = [](EffectFrame& f, const Slots& v, EffectState& s) {
        gaussianBlur(f, roundEven(v[0]), v[1], s.family.scratch);
    };
    table["Light diffusion"] = [](EffectFrame& f, const Slots& v, EffectState& s) {
        lightDiffusion(f, roundEven(v[0]), v[1], s.family.scratch);
    };
    table["Motion blur"] = [](EffectFrame& f, const Slots& v, EffectState&) {
        motionBlur(f, v[0], v[1]);
    };
    table["Zoom blur"] = [](EffectFrame& f, const Slots& v, EffectState&) {
        zoomBlur(f, v[0], v[1], v[2], v[3]);
    };
    table["Mystic vision"] = [](EffectFrame& f, const Slots& v, EffectState&) {
        mysticVision(f, v[0], v[1], v[2], v[3]);
    };
    table["Blur key"] = [](EffectFrame& f, const Slots&, EffectState&) { blurKey(f); };
}

}  // namespace wex
