/*
 * The sharpening group: fixed 3x3 kernels through the library's ConvolveAlpha, an unsharp mask
 * built on its box blur, luma sharpening with chroma smoothing in YUV floats, Sobel edges, the
 * library's median, and cross-shaped maximum and minimum filters, all entered by name in
 * registerSharpenEffects. Each effect reads S and writes R, G and B of D. Only the kernel effects
 * and the unsharp mask are mixed back with the source by slot 0. Digital photo enhance and Sobel
 * work in the family's scratch float planes, reshaped on every call.
 */
#include "effects/sharpen_convolve.h"

#include <algorithm>

#include "effects/families.h"
#include "filterlib/filterlib.h"
#include "pixels/rounding.h"

namespace wex {

// Each kernel is nine weights, a divisor and a bias. The sharpen and colour emboss weights sum to
// 1, so flat areas keep their value; grey emboss and edge detect sum to 0, so flat areas become
// 128 and 0.
const Kernel3x3 SharpenKernel{{0, -1, 0, -1, 5, -1, 0, -1, 0}, 1, 0};
const Kernel3x3 GreyEmbossKernel{{-1, -1, 0, -1, 0, 1, 0, 1, 1}, 1, 128};
const Kernel3x3 ColorEmbossKernel{{-1, -1, 0, -1, 1, 1, 0, 1, 1}, 1, 0};
const Kernel3x3 EdgeDetectKernel{{1, 1, 1, 1, -8, 1, 1, 1, 1}, 1, 0};

namespace {

const std::array<float, 9> BoxWeights{1, 1, 1, 1, 1, 1, 1, 1, 1};
const Kernel3x3 BoxBlurKernel{BoxWeights, 9, 0};

// The unsharp-mask weight c: the result is S c/(2c - 1) - blur (1 - c)/(2c - 1).
constexpr float UnsharpWeight = 0.6f;

// With c = 0.6 the weights are 3 and 2, but for float rounding: a value of 100 over a blur of 90
// gives about 120. The result may leave 0..255, and the caller clamps it.
float unsharp(float value, float blurred) {
    constexpr float c = UnsharpWeight;
    return value * c / (2 * c - 1) - blurred * (1 - c) / (2 * c - 1);
}

// The weights are 3 and -2 but for their last bits, so the float form lands a
// hair from the whole number 3 s - 2 d: for every pair of bytes, in single
// and in double precision, rounding and limiting it gives clampByte(3 s - 2 d).
uint8_t unsharpByte(uint8_t s, uint8_t blurred) {
    // For example, s = 200 with a blur of 100 gives 400 and so 255; s = 10 with a blur of 50 gives
    // -70 and so 0.
    return clampByte(3 * s - 2 * blurred);
}

template <typename Pick>
void crossRank(const Plane& src, Plane& dst, int32_t W, int32_t H, Pick pick) {
    for (int32_t y = 1; y <= H - 1; ++y) {
        const uint8_t* up = src.row(y - 1);
        const uint8_t* mid = src.row(y);
        const uint8_t* down = src.row(y + 1);
        uint8_t* out = dst.row(y);
        for (int32_t x = 1; x <= W - 1; ++x)
            out[x] = pick(pick(pick(mid[x - 1], mid[x]), pick(mid[x + 1], up[x])), down[x]);
    }
}

// Function objects rather than functions, so that the row loops inline them.
struct Larger {
    uint8_t operator()(uint8_t a, uint8_t b) const { return a > b ? a : b; }
};
struct Smaller {
    uint8_t operator()(uint8_t a, uint8_t b) const { return a < b ? a : b; }
};

template <typename Pick>
void rankColors(const PlaneSet& src, PlaneSet& dst, int32_t W, int32_t H, Pick pick) {
    for (int c = 0; c < 3; ++c)
        crossRank(src.channel(c), dst.channel(c), W, H, pick);
}

// The second pass reads a copy of the first one's result.
template <typename First, typename Second>
void twoRankPasses(EffectFrame& f, First first, Second second) {
    rankColors(f.S, f.D, f.W, f.H, first);
    const PlaneSet firstPass = f.D;
    rankColors(firstPass, f.D, f.W, f.H, second);
}

}  // namespace

// W and H reach the library as 16-bit values; the key mode and the source alpha go along with the
// planes.
void convolveEffect(EffectFrame& f, const Kernel3x3& kernel) {
    const auto& k = kernel.k;
    filterlib::ConvolveAlpha(f.D.r.data(), f.D.g.data(), f.D.b.data(), f.S.r.data(), f.S.g.data(),
                             f.S.b.data(), f.S.a.data(), f.mode, static_cast<int16_t>(f.W),
                             static_cast<int16_t>(f.H), k[0], k[1], k[2], k[3], k[4], k[5], k[6],
                             k[7], k[8], kernel.divisor, kernel.bias);
}

void unsharpMask(EffectFrame& f) {
    // D first holds the box blur of S. Each byte is then replaced from the same position of S and
    // of that blur, so working in place reads no neighbour that has already changed.
    convolveEffect(f, BoxBlurKernel);
    for (int c = 0; c < 3; ++c)
        for (int32_t y = 0; y < f.H; ++y) {
            const uint8_t* s = f.S.channel(c).row(y);
            uint8_t* d = f.D.channel(c).row(y);
            for (int32_t x = 0; x < f.W; ++x)
                d[x] = unsharpByte(s[x], d[x]);
        }
}

void Convolve3x3Float(const FloatPlane& src, FloatPlane& dst, const std::array<float, 9>& k,
                      float divisor) {
    // src and dst must be different planes, as the interior reads the neighbours of each sample.
    // Only samples with a full neighbourhood are filtered; the outer rows and columns are copied
    // from src, and planes under three wide or high are copied whole.
    const int32_t W = src.xBound(), H = src.yBound();
    for (int32_t y = 1; y <= H - 2; ++y) {
        const float* up = src.row(y - 1);
        const float* mid = src.row(y);
        const float* down = src.row(y + 1);
        float* out = dst.row(y);
        for (int32_t x = 1; x <= W - 2; ++x)
            out[x] = (k[0] * up[x - 1] + k[1] * up[x] + k[2] * up[x + 1] + k[3] * mid[x - 1] +
                      k[4] * mid[x] + k[5] * mid[x + 1] + k[6] * down[x - 1] + k[7] * down[x] +
                      k[8] * down[x + 1]) /
                     divisor;
    }
    if (W < 1 || H < 1) return;
    for (int32_t y = 0; y < H; ++y) {
        dst(0, y) = src(0, y);
        dst(W - 1, y) = src(W - 1, y);
    }
    std::copy_n(src.row(0), W, dst.row(0));
    std::copy_n(src.row(H - 1), W, dst.row(H - 1));
}

void digitalPhotoEnhance(EffectFrame& f, float detail, float smooth, EffectScratch& scratch) {
    const int32_t W = f.W, H = f.H;
    // Every plane is written over the picture (x < W, y < H) before it is read
    // there, and nothing reads beyond it.
    for (FloatPlane& p : scratch.floats)
        p.reshapeForOverwrite(W, H);
    // The binding needs exactly seven planes in scratch.floats.
    auto& [Y, U, V, Yoriginal, Ys, Us, Vs] = scratch.floats;
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            filterlib::f_rgb2yuv(f.S.r(x, y), f.S.g(x, y), f.S.b(x, y), Y(x, y), U(x, y), V(x, y));
            Yoriginal(x, y) = Y(x, y);
        }
    // As Convolve3x3Float copies the edges, Ys equals Y on the outer rows and columns, where
    // unsharp gives about 3 Y - 2 Y = Y. So the edges are not sharpened, and below, U and V are
    // not smoothed there either.
    Convolve3x3Float(Y, Ys, BoxWeights, 9);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            Y(x, y) = std::clamp(unsharp(Y(x, y), Ys(x, y)), 0.0f, 255.0f);
    Convolve3x3Float(U, Us, BoxWeights, 9);
    Convolve3x3Float(V, Vs, BoxWeights, 9);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            // detail and smooth blend between the processed and the untouched planes: with both at
            // 0, the original Y, U and V go back to RGB.
            const float luma = Y(x, y) * detail + (1 - detail) * Yoriginal(x, y);
            const float u = Us(x, y) * smooth + (1 - smooth) * U(x, y);
            const float v = Vs(x, y) * smooth + (1 - smooth) * V(x, y);
            float r, g, b;
            filterlib::f_yuv2rgb(luma, u, v, r, g, b);
            f.D.r(x, y) = roundClampByte(r);
            f.D.g(x, y) = roundClampByte(g);
            f.D.b(x, y) = roundClampByte(b);
        }
}

void sobelEdgeDetect(EffectFrame& f, EffectScratch& scratch) {
    FloatPlane& in = scratch.floats[0];
    FloatPlane& out = scratch.floats[1];
    in.reshapeForOverwrite(f.W, f.H);
    out.reshapeForOverwrite(f.W, f.H);
    for (int c = 0; c < 3; ++c) {
        const Plane& s = f.S.channel(c);
        Plane& d = f.D.channel(c);
        std::copy_n(s.data(), s.size(), in.data());
        filterlib::SobelF(in.data(), out.data(), f.W, f.H);
        // The library writes the picture only; the spare column and row are
        // black, as a magnitude of 0 would make them.
        for (int32_t y = 0; y < f.H; ++y) {
            std::transform(out.row(y), out.row(y) + f.W, d.row(y),
                           [](float m) { return roundClampByte(m); });
            d(f.W, y) = 0;
        }
        std::fill_n(d.row(f.H), d.stride(), uint8_t{0});
    }
}

void maximize(EffectFrame& f) {
    rankColors(f.S, f.D, f.W, f.H, Larger{});
}
void minimize(EffectFrame& f) {
    rankColors(f.S, f.D, f.W, f.H, Smaller{});
}
// The larger and then the smaller of the cross fills small dark specks; minMax, the reverse,
// removes small bright ones.
void maxMin(EffectFrame& f) {
    twoRankPasses(f, Larger{}, Smaller{});
}
void minMax(EffectFrame& f) {
    twoRankPasses(f, Smaller{}, Larger{});
}

void median(EffectFrame& f) {
    filterlib::FastMedian(f.S.r.data(), f.S.g.data(), f.S.b.data(), f.D.r.data(), f.D.g.data(),
                          f.D.b.data(), f.S.a.data(), f.mode, f.W, f.H);
}

void registerSharpenEffects(EffectTable& table) {
    auto mixed = [](auto effect) {
        return [effect](EffectFrame& f, const Slots& v, EffectState&) {
            effect(f);
            MixWithSource(f, v[0]);
        };
    };
    // The stored lambdas hold references to the namespace-level kernels, which live as long as the
    // program.
    auto kernel = [&](const Kernel3x3& k) {
        return mixed([&k](EffectFrame& f) { convolveEffect(f, k); });
    };
    auto plain = [](void (*effect)(EffectFrame&)) {
        return [effect](EffectFrame& f, const Slots&, EffectState&) { effect(f); };
    };
    table["Sharpen"] = kernel(SharpenKernel);
    table["Unsharp mask"] = mixed(unsharpMask);
    table["Digital photo enhance"] = [](EffectFrame& f, const Slots& v, EffectState& state) {
        digitalPhotoEnhance(f, v[0] / 255, v[1] / 255, state.family.scratch);
    };
    table["Grey emboss"] = kernel(GreyEmbossKernel);
    table["Color emboss"] = kernel(ColorEmbossKernel);
    table["Edge detect"] = kernel(EdgeDetectKernel);
    table["Sobel edge detect"] = [](EffectFrame& f, const Slots&, EffectState& state) {
        sobelEdgeDetect(f, state.family.scratch);
    };
    table["Maximize"] = plain(maximize);
    table["Median"] = plain(median);
    table["Minimize"] = plain(minimize);
    table["MaxMin"] = plain(maxMin);
    table["MinMax"] = plain(minMax);
}

}  // namespace wex
