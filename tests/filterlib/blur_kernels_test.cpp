// The blur kernels that carry blocks of pixels in vector registers, against
// the plain per-pixel loops, byte for byte: every width around the lengths of
// their vectors and blocks (a block, the remainder after whole blocks, a
// single pixel), heights around their rings of rows, every mode byte, one
// thread and several.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "filterlib/filterlib.h"
#include "filterlib/reference/reference.h"
#include "fixtures.h"

namespace wex::filterlib::test {
namespace {

namespace fl = wex::filterlib;
namespace ref = wex::filterlib::reference;

const int32_t kWidths[] = {1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 129};
const int32_t kHeights[] = {1, 2, 9, 70};
const uint8_t kModes[] = {255, 254, 128, 0};

// One call of an entry point on s into d, made the same way on the library
// (plain = false) and on the reference.
using Call = std::function<void(bool plain, const PlaneSet& s, PlaneSet& d)>;

// Runs the call on both sides from the same random planes and reports the
// first size where the results differ.
void expectSameAsPlainLoop(const std::string& what, int32_t w, int32_t h, std::mt19937& rng,
                           const Call& call) {
    const PlaneSet s = randomPlaneSet(w, h, rng);
    const PlaneSet start = randomPlaneSet(w, h, rng);
    for (int threads : {1, 3}) {
        fl::setThreadCount(threads);
        PlaneSet lib = start, plain = start;
        call(false, s, lib);
        call(true, s, plain);
        ASSERT_TRUE(lib == plain) << what << " at " << w << "x" << h << ", " << threads
                                  << " threads";
    }
    fl::setThreadCount(0);
}

// Weights of a raised cosine like the effects' and of random ones.
std::vector<float> blurWeights(int32_t c, bool smooth, std::mt19937& rng) {
    std::uniform_real_distribution<float> unit(0.05f, 1.0f);
    std::vector<float> w(static_cast<size_t>(c) + 1);
    for (int32_t i = 0; i <= c; ++i)
        w[i] = smooth ? 0.5f + 0.5f * std::cos(3.14159f * i / (c + 1)) : unit(rng);
    return w;
}

// Radii from none to beyond the pass's axis, where taps read the clamped edge
// and are still summed one by one in their order.
TEST(BlurKernels, SeparableBlurPassesMatchThePlainLoops) {
    std::mt19937 rng(20);
    for (int32_t w : kWidths)
        for (int32_t h : kHeights)
            for (int pass = 1; pass <= 2; ++pass) {
                for (int32_t c : {0, 1, 2, 5, 32, 40}) {
                    const std::vector<float> weights = blurWeights(c, c % 2 == 0, rng);
                    expectSameAsPlainLoop(
                        "pass " + std::to_string(pass) + " radius " + std::to_string(c), w, h, rng,
                        [&](bool plain, const PlaneSet& s, PlaneSet& d) {
                            auto run = pass == 1
                                           ? (plain ? &ref::xFastGaussPass1 : &fl::xFastGaussPass1)
                                           : (plain ? &ref::xFastGaussPass2 : &fl::xFastGaussPass2);
                            run(d.r.data(), d.g.data(), d.b.data(), s.r.data(), s.g.data(),
                                s.b.data(), w, h, weights.data(), c);
                        });
                }
            }
}

// The weights of the effects' Gaussian blur of the given radius, written out:
// a raised cosine with degrees turned into radians by 0.0174.
std::vector<float> raisedCosineWeights(int32_t radius) {
    const int32_t n = 2 * (radius / 2), half = n / 2;
    std::vector<float> w(static_cast<size_t>(half) + 3, 0.0f);
    for (int32_t i = 0; i <= half; ++i)
        w[i] = static_cast<float>((1 + std::cos(0.0174 * (360.0 * i / n))) / 2);
    return w;
}

// Both passes of the effects' blur, whose raised-cosine weights the library sums
// by moving windows from radius 40 on, checking the few pixels near a rounding
// boundary tap by tap: radii on both sides of that and beyond the effect's, on
// pictures narrower and wider than the reach, and on two large pictures, where
// enough sums fall near a boundary that leaving those pixels to the windows
// shows.
TEST(BlurKernels, RaisedCosineBlurPassesMatchThePlainLoops) {
    std::mt19937 rng(23);
    struct Size {
        int32_t w, h;
    };
    const Size sizes[] = {{1, 1},  {7, 70},  {17, 9},    {33, 65}, {63, 64},
                          {65, 2}, {130, 7}, {129, 131}, {300, 41}};
    const int32_t radii[] = {2, 3, 15, 16, 17, 33, 40, 64, 65, 90, 128, 200};
    auto runPasses = [](const std::vector<float>& weights, int32_t c) {
        return [&weights, c](bool plain, const PlaneSet& s, PlaneSet& d) {
            PlaneSet work = d;
            (plain ? &ref::xFastGaussPass1 : &fl::xFastGaussPass1)(
                work.r.data(), work.g.data(), work.b.data(), s.r.data(), s.g.data(), s.b.data(),
                s.r.xBound(), s.r.yBound(), weights.data(), c);
            (plain ? &ref::xFastGaussPass2 : &fl::xFastGaussPass2)(
                d.r.data(), d.g.data(), d.b.data(), work.r.data(), work.g.data(), work.b.data(),
                s.r.xBound(), s.r.yBound(), weights.data(), c);
        };
    };
    for (int32_t radius : radii) {
        const std::vector<float> weights = raisedCosineWeights(radius);
        const auto c = static_cast<int32_t>(weights.size()) - 3;
        for (const Size& z : sizes)
            expectSameAsPlainLoop("radius " + std::to_string(radius), z.w, z.h, rng,
                                  runPasses(weights, c));
    }
    for (int32_t radius : {40, 64}) {
        const std::vector<float> weights = raisedCosineWeights(radius);
        const auto c = static_cast<int32_t>(weights.size()) - 3;
        expectSameAsPlainLoop("radius " + std::to_string(radius) + " on a large picture", 512, 384,
                              rng, runPasses(weights, c));
    }
}

// Segments along each axis and across, short and longer than the narrow
// pictures (where clamped samples pile up on one shift), every step, and
// enough samples for each width of sums (up to 257, up to 2^31 / 255).
TEST(BlurKernels, MotionBlurMatchesThePlainLoop) {
    struct Segment {
        int32_t x1, y1, x2, y2, step;
    };
    const Segment segments[] = {{0, 0, 64, 0, 1},  {0, 0, -64, 0, 1}, {0, 0, 0, 64, 1},
                                {2, 0, 0, -30, 1}, {0, 0, 45, 45, 1}, {0, -3, -20, 37, 2},
                                {0, 0, 7, -2, 3},  {0, 0, 256, 0, 1}, {0, 0, 300, 3, 1},
                                {-1, 1, 1, -1, 1}};
    std::mt19937 rng(21);
    for (int32_t w : kWidths)
        for (int32_t h : kHeights)
            for (size_t i = 0; i < std::size(segments); ++i) {
                const Segment& g = segments[i];
                const uint8_t mode = kModes[(i + static_cast<size_t>(w)) % 4];
                expectSameAsPlainLoop("segment to " + std::to_string(g.x2) + "," +
                                          std::to_string(g.y2) + " mode " + std::to_string(mode),
                                      w, h, rng, [&](bool plain, const PlaneSet& s, PlaneSet& d) {
                                          (plain ? &ref::FastMotionBlur : &fl::FastMotionBlur)(
                                              s.r.data(), s.g.data(), s.b.data(), s.a.data(),
                                              d.r.data(), d.g.data(), d.b.data(), mode, w, h, g.x1,
                                              g.y1, g.x2, g.y2, g.step);
                                      });
            }
}

// Blurs towards the centre (the effect's) and away from it, where the samples
// of eight neighbours spread over more than eight columns, with the centre
// inside, on an edge and outside the picture.
TEST(BlurKernels, ZoomBlurMatchesThePlainLoop) {
    struct Zoom {
        int32_t cx, cy, steps;
        float factor;
    };
    std::mt19937 rng(22);
    for (int32_t w : kWidths)
        for (int32_t h : kHeights) {
            const Zoom zooms[] = {{w / 2, h / 2, 33, 0.05f}, {0, h - 1, 17, 0.25f},
                                  {w + 5, -3, 2, 1.0f},      {w / 3, h / 2, 9, -0.3f},
                                  {w - 1, 0, 1, 0.5f},       {w / 2, 2 * h, 5, 0.75f}};
            for (size_t i = 0; i < std::size(zooms); ++i) {
                const Zoom& z = zooms[i];
                const uint8_t mode = kModes[(i + static_cast<size_t>(h)) % 4];
                expectSameAsPlainLoop(
                    "zoom of " + std::to_string(z.factor) + " in " + std::to_string(z.steps) +
                        " steps, mode " + std::to_string(mode),
                    w, h, rng, [&](bool plain, const PlaneSet& s, PlaneSet& d) {
                        (plain ? &ref::FastZoom : &fl::FastZoom)(
                            s.r.data(), s.g.data(), s.b.data(), s.a.data(), d.r.data(), d.g.data(),
                            d.b.data(), mode, w - 1, h - 1, z.cx, z.cy, z.steps, z.factor);
                    });
            }
        }
}

}  // namespace
}  // namespace wex::filterlib::test
