#include "transparency/transparency.h"

#include "brush_fixtures.h"
#include "plain_transparency.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

namespace wex::transparency {
namespace {

using fixtures::Shape;

struct Size {
    int32_t W, H;
};

// Sizes that stress the ends: single pixels, single rows and columns, odd
// sizes, and widths around the strips of 64 columns the vertical ramps are
// worked out in.
constexpr Size kSizes[] = {{1, 1},  {1, 9},   {13, 1},   {2, 2},   {3, 5}, {7, 7},
                           {16, 3}, {29, 31}, {40, 23},  {64, 64}, {0, 4}, {62, 9},
                           {63, 9}, {127, 5}, {128, 20}, {200, 3}};
constexpr Shape kShapes[] = {Shape::Empty, Shape::Full,  Shape::FullWithSpare,
                             Shape::Blobs, Shape::Noise, Shape::ThinLines};

// The pad's own centre values, the ends, and anything in between.
float randomCentre(std::mt19937& random) {
    switch (std::uniform_int_distribution<int>(0, 3)(random)) {
        case 0:
            return (1.0f / 119.0f) * std::uniform_int_distribution<int>(0, 119)(random);
        case 1:
            return std::uniform_int_distribution<int>(0, 1)(random) != 0 ? 1.0f : 0.0f;
        default:
            return std::uniform_real_distribution<float>(0.0f, 1.0f)(random);
    }
}

// Levels: anything, or equal, or the ends, so LE above, equal to and below LC all occur.
void randomInputs(TransparencyStore& store, std::mt19937& random) {
    std::uniform_int_distribution<int32_t> level(0, 255);
    store.fx = randomCentre(random);
    store.fy = randomCentre(random);
    store.LC = level(random);
    switch (std::uniform_int_distribution<int>(0, 3)(random)) {
        case 0:
            store.LE = store.LC;
            break;
        case 1:
            store.LE = 255 - store.LC;
            break;
        default:
            store.LE = level(random);
            break;
    }
    store.S = std::uniform_int_distribution<int32_t>(0, 8)(random);
}

std::string describe(const TransparencyStore& s, Shape shape, int call) {
    std::ostringstream out;
    out << s.brush.W << " x " << s.brush.H << " " << fixtures::shapeName(shape) << ", call " << call
        << ": fx " << s.fx << " fy " << s.fy << " LC " << s.LC << " LE " << s.LE << " S " << s.S;
    return out.str();
}

TEST(DoTransparency, EqualsThePlainComputationByteForByte) {
    std::mt19937 random(20240611);
    std::uniform_real_distribution<float> anyLevel(0.0f, 255.0f);
    for (int round = 0; round < 12; ++round) {
        for (const Size size : kSizes) {
            for (const Shape shape : kShapes) {
                TransparencyStore fast;
                fast.brush = fixtures::makeBrush(size.W, size.H, shape, random);
                // Tables left over from earlier calls in the window's life.
                for (float& v : fast.TH)
                    v = anyLevel(random);
                for (float& v : fast.TV)
                    v = anyLevel(random);
                TransparencyStore plain = fast;
                // A drag: several calls on the same store, as the window makes them.
                for (int call = 0; call < 3; ++call) {
                    randomInputs(fast, random);
                    plain.fx = fast.fx;
                    plain.fy = fast.fy;
                    plain.LC = fast.LC;
                    plain.LE = fast.LE;
                    plain.S = fast.S;
                    DoTransparency(fast);
                    plain::DoTransparency(plain);
                    const std::string what = describe(fast, shape, call);
                    ASSERT_EQ(fast.brush.working.a, plain.brush.working.a) << what;
                    ASSERT_EQ(fast.TH, plain.TH) << what;
                    ASSERT_EQ(fast.TV, plain.TV) << what;
                    ASSERT_EQ(fast.brush, plain.brush) << what;
                }
            }
        }
    }
}

// The tool keeps one store while brushes of any size come and go: its working
// planes, last filled for another brush, must not show in the next result.
TEST(DoTransparency, AKeptStoreGivesWhatAFreshOneGivesForEachNewBrush) {
    std::mt19937 random(77);
    TransparencyStore kept;
    for (const Size size : {Size{64, 64}, Size{29, 31}, Size{31, 29}, Size{1, 9}, Size{64, 64},
                            Size{0, 4}, Size{70, 9}}) {
        for (const Shape shape : {Shape::Blobs, Shape::ThinLines, Shape::Full}) {
            kept.brush = fixtures::makeBrush(size.W, size.H, shape, random);
            randomInputs(kept, random);
            TransparencyStore plain = kept;
            plain.scratch = {};
            DoTransparency(kept);
            plain::DoTransparency(plain);
            const std::string what = describe(kept, shape, 0);
            ASSERT_EQ(kept.brush, plain.brush) << what;
            ASSERT_EQ(kept.TH, plain.TH) << what;
            ASSERT_EQ(kept.TV, plain.TV) << what;
        }
    }
}

}  // namespace
}  // namespace wex::transparency
