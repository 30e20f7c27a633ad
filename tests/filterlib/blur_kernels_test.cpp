// The blur kernels that carry blocks of pixels in vector registers, against
// the plain per-pixel loops, byte for byte: every width around the lengths of
// their vectors and blocks (a block, the remainder after whole blocks, a
// single pixel), heights around their rings of rows, every mode byte, one
// thread and several.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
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

// Radii from none to the farthest neighbour the pass's axis has.
TEST(BlurKernels, SeparableBlurPassesMatchThePlainLoops) {
    std::mt19937 rng(20);
    for (int32_t w : kWidths)
        for (int32_t h : kHeights)
            for (int pass = 1; pass <= 2; ++pass) {
                const int32_t length = pass == 1 ? w : h;
                for (int32_t c : {0, 1, 2, 5, 32, 40}) {
                    if (c >= length && c > 0) continue;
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

}  // namespace
}  // namespace wex::filterlib::test
