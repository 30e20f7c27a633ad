#include "effects/blur.h"

#include <algorithm>
#include <cmath>

#include "effects/families.h"
#include "effects/rotate_vector.h"
#include "filterlib/filterlib.h"
#include "pixels/rounding.h"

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

    // sum / count for every sum the samples can reach, without a division per byte.
    std::vector<uint8_t> mean(static_cast<size_t>(255) * count + 1);
    for (size_t sum = 0; sum < mean.size(); ++sum)
        mean[sum] = static_cast<uint8_t>(sum / count);

    const size_t width = static_cast<size_t>(f.W) + 1, height = static_cast<size_t>(f.H) + 1;
    std::vector<int32_t> sumR(width), sumG(width), sumB(width);
    for (int32_t y = 0; y <= f.H; ++y) {
        std::fill(sumR.begin(), sumR.end(), 0);
        std::fill(sumG.begin(), sumG.end(), 0);
        std::fill(sumB.begin(), sumB.end(), 0);
        for (size_t j = 0; j < ts.size(); ++j) {
            const int32_t py = rows[j * height + y];
            const uint8_t *r = f.S.r.row(py), *g = f.S.g.row(py), *b = f.S.b.row(py);
            const int32_t* px = &columns[j * width];
            for (size_t x = 0; x < width; ++x) {
                const int32_t p = px[x];
                sumR[x] += r[p];
                sumG[x] += g[p];
                sumB[x] += b[p];
            }
        }
        uint8_t *dr = f.D.r.row(y), *dg = f.D.g.row(y), *db = f.D.b.row(y);
        for (size_t x = 0; x < width; ++x) {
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
