#include "transparency/transparency.h"

#include "brush_fixtures.h"
#include "plain_transparency.h"

#include "pixels/rounding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace wex::transparency {
namespace {

using fixtures::Shape;

// A one-channel Plane from rows of values; bounds are (row length − 1, rows − 1).
Plane planeOf(const std::vector<std::vector<uint8_t>>& rows) {
    Plane p(static_cast<int32_t>(rows[0].size()) - 1, static_cast<int32_t>(rows.size()) - 1);
    for (int32_t y = 0; y <= p.yBound(); ++y)
        for (int32_t x = 0; x <= p.xBound(); ++x)
            p(x, y) = rows[y][x];
    return p;
}

Plane transposed(const Plane& p) {
    Plane t(p.yBound(), p.xBound());
    for (int32_t y = 0; y <= p.yBound(); ++y)
        for (int32_t x = 0; x <= p.xBound(); ++x)
            t(y, x) = p(x, y);
    return t;
}

TransparencyStore storeOf(BrushStore brush) {
    TransparencyStore store;
    store.brush = std::move(brush);
    return store;
}

// A W x H brush whose real pixels are opaque, spare column and row transparent.
TransparencyStore opaqueBrush(int32_t W, int32_t H) {
    std::mt19937 random(1);
    return storeOf(fixtures::makeBrush(W, H, Shape::Full, random));
}

TEST(TransparencyMap, RampsEveryRunButTheOneReachingTheLastIndex) {
    // Backup alpha along one line -> table indices round(ramp × 255).
    struct Case {
        std::vector<uint8_t> alpha, index;
    } cases[] = {
        // Eight opaque pixels, spare transparent: x/8 up to 7/8; the spare keeps the 1.
        {{255, 255, 255, 255, 255, 255, 255, 255, 0}, {0, 32, 64, 96, 128, 159, 191, 223, 255}},
        // 0.5 × 255 = 127.5 rounds to even; the opaque run reaching the end keeps its zeros.
        {{0, 0, 255, 255, 255}, {0, 128, 255, 0, 0}},
        {{255, 255, 255, 0, 0, 0, 0}, {0, 85, 170, 255, 0, 0, 0}},
        // Runs of one: each 1 is overwritten by the next ramped run's 0, the last kept.
        {{7, 0, 9}, {0, 0, 255}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
        {{255}, {0}},
        // Only zero versus non-zero separates runs, not the level.
        {{3, 250, 1, 0}, {0, 85, 170, 255}},
    };
    for (const auto& c : cases) {
        const Plane row = planeOf({c.alpha});
        const RampMaps across = DoTransparencyMap(row);
        EXPECT_EQ(across.RH, planeOf({c.index})) << "row of " << c.alpha.size();
        EXPECT_EQ(across.RV, Plane(row.xBound(), 0)) << "a single row has no vertical ramp";
        const RampMaps down = DoTransparencyMap(transposed(row));
        EXPECT_EQ(down.RV, transposed(planeOf({c.index}))) << "column of " << c.alpha.size();
    }
}

// Table indices of single-precision ramp values, as DoFinalMap reads them.
Plane indicesOf(const FloatPlane& ramp) {
    Plane indices(ramp.xBound(), ramp.yBound());
    for (int32_t y = 0; y <= ramp.yBound(); ++y)
        for (int32_t x = 0; x <= ramp.xBound(); ++x)
            indices(x, y) = static_cast<uint8_t>(roundEven(double{ramp(x, y)} * 255.0));
    return indices;
}

TEST(TransparencyMap, RampIndicesMatchTheSinglePrecisionRampForEveryRunLength) {
    // One opaque run of n pixels ended by a transparent one, so it is ramped:
    // every length up to 2048 (ties 255k/n = m + 1/2 included), then lengths
    // around the longest run whose indices come from whole numbers alone.
    std::vector<int32_t> lengths;
    for (int32_t n = 1; n <= 2048; ++n)
        lengths.push_back(n);
    lengths.insert(lengths.end(), {8190, 8191, 8192, 16383, 16384, 16385, 16386, 20000});
    for (const int32_t n : lengths) {
        Plane row(n, 0);
        std::fill(row.data(), row.data() + n, uint8_t{255});
        FloatPlane RH(n, 0), RV(n, 0);
        plain::DoTransparencyMap(row, RH, RV);
        ASSERT_EQ(DoTransparencyMap(row).RH, indicesOf(RH)) << "run of " << n;
    }
    for (const int32_t n : {2, 510, 16384, 16385}) {
        Plane alpha(0, n);
        for (int32_t y = 0; y < n; ++y)
            alpha(0, y) = 1;
        FloatPlane RH(0, n), RV(0, n);
        plain::DoTransparencyMap(alpha, RH, RV);
        ASSERT_EQ(DoTransparencyMap(alpha).RV, indicesOf(RV)) << "column run of " << n;
    }
}

TEST(TransparencyMap, WriteRampLeavesRunsReachingTheEndAlone) {
    Plane RH(4, 1);
    RH.fill(9);
    WriteRampH(RH, 2, 0, 3);  // x + n = 5 > W
    WriteRampV(RH, 0, 0, 2);  // y + n = 2 > H
    Plane untouched(4, 1);
    untouched.fill(9);
    EXPECT_EQ(RH, untouched);
    WriteRampH(RH, 1, 1, 3);  // x + n = 4 <= W: n + 1 values
    EXPECT_EQ(RH, planeOf({{9, 9, 9, 9, 9}, {9, 0, 85, 170, 255}}));
    const Plane alpha = planeOf({{0, 5, 5, 0}, {0, 5, 0, 0}, {4, 5, 0, 0}});
    EXPECT_EQ(MeasureRunH(alpha, 1, 0), 2);
    EXPECT_EQ(MeasureRunH(alpha, 2, 1), 2);
    EXPECT_EQ(MeasureRunV(alpha, 1, 0), 3);
    EXPECT_EQ(MeasureRunV(alpha, 0, 0), 2);
    EXPECT_EQ(MeasureRunV(alpha, 3, 1), 2);
}

TEST(LevelTables, RiseToTheCentreLevelAndFallBackWrittenWhole) {
    const float padStep = 1.0f / 119.0f;  // the pad's own single-precision fractions
    std::vector<float> centres;
    for (int x = 0; x <= 119; ++x)
        centres.push_back(padStep * static_cast<float>(x));
    centres.insert(centres.end(), {0.0f, 1.0f / 3.0f, 0.999f, 1.0f});
    const struct { int32_t LE, LC; } levels[] = {{0, 255}, {40, 41}, {255, 0}, {77, 77}};
    for (const float centre : centres) {
        for (const auto l : levels) {
            TransparencyStore store;
            store.fx = centre;
            store.LE = l.LE;
            store.LC = l.LC;
            store.TH.fill(std::numeric_limits<float>::quiet_NaN());
            GenerateGrad_H(store);
            const std::string what = "centre " + std::to_string(centre) + " levels " +
                                     std::to_string(l.LE) + ", " + std::to_string(l.LC);
            const double direction = l.LC >= l.LE ? 1.0 : -1.0;  // towards the centre level
            size_t peak = 0;
            for (size_t i = 0; i < store.TH.size(); ++i) {
                ASSERT_FALSE(std::isnan(store.TH[i])) << what << ": entry " << i << " unwritten";
                EXPECT_LE(direction * (store.TH[i] - l.LE), direction * (l.LC - l.LE)) << what;
                EXPECT_GE(direction * (store.TH[i] - l.LE), 0.0) << what;
                if (direction * (store.TH[i] - store.TH[peak]) > 0.0) peak = i;
            }
            if (l.LE != l.LC) {
                EXPECT_NEAR(peak, std::round(centre * 255.0f), 1.0) << what;
            }
            for (size_t i = 1; i < store.TH.size(); ++i) {
                const double step = direction * (store.TH[i] - store.TH[i - 1]);
                if (i <= peak)
                    EXPECT_GE(step, 0.0) << what << " rising at " << i;
                else
                    EXPECT_LE(step, 0.0) << what << " falling at " << i;
            }
        }
    }
}

TEST(LevelTables, ACentreOutsideThePadStaysInsideTheTable) {
    const float centres[] = {-0.5f, 1.5f, std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN()};
    for (const float centre : centres) {
        TransparencyStore store;
        store.fx = centre;
        store.S = 4;  // the fields on either side of TH in the store
        store.TH.fill(-1.0f);
        store.TV.fill(-2.0f);
        GenerateGrad_H(store);
        LevelTable untouched;
        untouched.fill(-2.0f);
        EXPECT_EQ(store.TV, untouched) << centre;
        EXPECT_EQ(store.S, 4) << centre;
        for (const float level : store.TH) {
            if (level != -1.0f) {
                EXPECT_TRUE(level >= 0.0f && level <= 255.0f) << centre;
            }
        }
    }
}

TEST(DoTransparency, TransparentPixelsStayTransparent) {
    std::mt19937 random(7);
    const struct {
        int32_t LE, LC, S;
    } inputs[] = {{0, 255, 0}, {255, 255, 8}, {255, 0, 3}, {128, 200, 8}};
    for (const Shape shape : {Shape::Blobs, Shape::Noise, Shape::ThinLines}) {
        for (const auto in : inputs) {
            TransparencyStore store = storeOf(fixtures::makeBrush(23, 17, shape, random));
            store.LE = in.LE;
            store.LC = in.LC;
            store.S = in.S;
            DoTransparency(store);
            const Plane& backup = store.brush.backup.a;
            for (size_t i = 0; i < backup.size(); ++i) {
                if (backup.data()[i] == 0) {
                    ASSERT_EQ(store.brush.working.a.data()[i], 0) << fixtures::shapeName(shape);
                }
            }
        }
    }
}

TEST(DoTransparency, OpaqueBrushWithStartInputsHasTransparentBordersAndOpaqueCentre) {
    TransparencyStore store = opaqueBrush(8, 6);
    const RampMaps maps = DoTransparencyMap(store.brush.backup.a);
    const std::vector<uint8_t> ramp8 = {0, 32, 64, 96, 128, 159, 191, 223, 255};
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x <= 8; ++x)
            EXPECT_EQ(maps.RH(x, y), ramp8[x]) << x << ", " << y;
    DoTransparency(store);
    const Plane& A = store.brush.working.a;
    for (int32_t i = 0; i <= 8; ++i)
        EXPECT_EQ(A(i, 0), 0) << "top border at " << i;
    for (int32_t i = 0; i <= 6; ++i)
        EXPECT_EQ(A(0, i), 0) << "left border at " << i;
    // x = 4 of 8 and y = 3 of 6 both sit at index round(127.5) = 128, the centre of the tables.
    EXPECT_EQ(A(4, 3), 255);
    for (int32_t x = 1; x < 8; ++x) {
        if (x != 4) {
            EXPECT_LT(A(x, 3), 255) << "only the centre is fully opaque, not " << x;
        }
    }
}

TEST(DoTransparency, EqualLevelsGiveThatLevelInsideTheShape) {
    std::mt19937 random(11);
    for (int32_t S : {0, 4, 8}) {
        TransparencyStore store = storeOf(fixtures::makeBrush(31, 20, Shape::Blobs, random));
        store.S = S;
        store.LE = store.LC = 255;
        DoTransparency(store);
        EXPECT_EQ(store.brush.working.a, store.brush.backup.a) << "S " << S;
        store.LE = store.LC = 0;
        DoTransparency(store);
        EXPECT_EQ(store.brush.working.a, Plane(31, 20)) << "S " << S;
    }
}

TEST(DoTransparency, EdgeLevelAboveCentreLevelTurnsTheProfileOver) {
    TransparencyStore store = opaqueBrush(8, 6);
    store.LE = 255;
    store.LC = 0;
    DoTransparency(store);
    const Plane& A = store.brush.working.a;
    EXPECT_EQ(A(4, 3), 0);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(A(i, 0), 255) << "top border at " << i;
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(A(0, i), 255) << "left border at " << i;
}

TEST(DoTransparency, SinglePixelBrush) {
    // The pixel starts a ramped run across and down, so it reads index 0 of
    // both tables; the centre only moves what index 0 holds when it sits at 0.
    // With softness 8 the window takes in the spare pixels 81, 72, 72 and 64
    // times; they read the tables' ends too and mostly match the pixel.
    const struct {
        float fx;
        int32_t LE, LC;
        uint8_t sharp, soft;
    } cases[] = {
        {0.5f, 0, 255, 0, 0},        // E = F = 0: g = 1 − 2, clamped
        {0.5f, 255, 255, 255, 255},  // E = F = 1: g = 1
        {0.5f, 255, 0, 255, 255},    // turned over: g = 1 + 1, clamped
        {0.5f, 100, 0, 78, 78},      // turned over: 2 × (100/255)² × 255 = 78.43
        // 1 − ((55/255)² + (155/255)²) = 0.58401 -> 148.92; the spare pixel
        // (1, 0) reads LE twice: 1 − 2 × (155/255)² -> 66.57, and
        // (149 × 217 + 67 × 72) / 289 = 128.57.
        {0.0f, 100, 200, 149, 129},
    };
    for (const auto c : cases) {
        for (int32_t S : {0, 8}) {
            TransparencyStore store = opaqueBrush(1, 1);
            store.fx = c.fx;
            store.LE = c.LE;
            store.LC = c.LC;
            store.S = S;
            DoTransparency(store);
            const uint8_t expected = S == 0 ? c.sharp : c.soft;
            EXPECT_EQ(store.brush.working.a, planeOf({{expected, 0}, {0, 0}}))
                << "LE " << c.LE << " LC " << c.LC << " S " << S;
        }
    }
}

TEST(DoTransparency, SoftnessSpreadsIntoNeighboursThatRespectClearsAgain) {
    // A bar three pixels wide down a 21 x 21 brush: with the start levels all
    // of its surroundings map to 0 before the blur.
    TransparencyStore store = storeOf(BrushStore{21, 21, PlaneSet(21, 21), PlaneSet(21, 21)});
    for (int32_t y = 0; y < 21; ++y)
        for (int32_t x = 9; x <= 11; ++x)
            store.brush.backup.a(x, y) = 255;
    store.brush.working = store.brush.backup;
    store.S = 8;
    TransparencyStore stepwise = store;
    GenerateGrad_H(stepwise);
    GenerateGrad_V(stepwise);
    DoFinalMap(stepwise, DoTransparencyMap(stepwise.brush.backup.a));
    Plane& A = stepwise.brush.working.a;
    const Plane& backup = stepwise.brush.backup.a;
    auto outsideNonZero = [&] {
        int count = 0;
        for (size_t i = 0; i < A.size(); ++i)
            count += backup.data()[i] == 0 && A.data()[i] != 0;
        return count;
    };
    EXPECT_EQ(outsideNonZero(), 0);
    EXPECT_NE(A(10, 10), 0);
    BlurMap(A, stepwise.S);
    EXPECT_NE(A(2, 10), 0) << "eight pixels left of the bar";
    EXPECT_NE(A(19, 10), 0) << "eight pixels right of the bar";
    EXPECT_EQ(A(0, 10), 0) << "nine pixels left of the bar";
    DoRespect(A, backup);
    EXPECT_EQ(outsideNonZero(), 0);
    EXPECT_NE(A(10, 10), 0);
    DoTransparency(store);
    EXPECT_EQ(store.brush.working.a, A);
}

TEST(DoTransparency, RepeatsExactlyAndTouchesOnlyTheWorkingAlpha) {
    std::mt19937 random(3);
    TransparencyStore store = storeOf(fixtures::makeBrush(40, 33, Shape::Noise, random));
    store.fx = 0.3f;
    store.fy = 0.8f;
    store.LE = 30;
    store.LC = 220;
    store.S = 5;
    const BrushStore fetched = store.brush;
    DoTransparency(store);
    const TransparencyStore first = store;
    EXPECT_NE(store.brush.working.a, fetched.working.a);
    EXPECT_EQ(store.brush.backup, fetched.backup);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(store.brush.working.channel(c), fetched.working.channel(c));
    DoTransparency(store);
    EXPECT_EQ(store.brush.working.a, first.brush.working.a);
    EXPECT_EQ(store.TH, first.TH);
    EXPECT_EQ(store.TV, first.TV);
    // Other inputs in between leave nothing behind: every table entry is rewritten.
    store.fx = 0.9f;
    store.LE = 250;
    DoTransparency(store);
    store.fx = first.fx;
    store.LE = first.LE;
    DoTransparency(store);
    EXPECT_EQ(store.brush.working.a, first.brush.working.a);
}

TEST(BlurMap, RoundedMeanOfNonZeroSamplesWithRepeatedEdges) {
    // One row, so every window holds 2S + 1 copies of each sample across.
    const struct {
        int32_t S;
        std::vector<uint8_t> in, out;
    } cases[] = {
        {0, {0, 7, 0, 3}, {0, 7, 0, 3}},
        // Means 2.5 and 3.5 round to the even neighbour; the ends repeat themselves.
        {1, {3, 0, 2, 0, 5, 0}, {3, 2, 2, 4, 5, 5}},
        {1, {0, 0, 0, 1}, {0, 0, 1, 1}},
        {2, {255, 0, 0, 0, 0, 0, 1}, {255, 255, 255, 0, 1, 1, 1}},
        {8, {0, 10, 0, 0}, {10, 10, 10, 10}},
        {3, {0, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
        Plane A = planeOf({c.in});
        BlurMap(A, c.S);
        EXPECT_EQ(A, planeOf({c.out})) << "S " << c.S;
    }
    // Down a column the same window runs along y; the two directions combine.
    Plane column = transposed(planeOf({{3, 0, 2, 0, 5, 0}}));
    BlurMap(column, 1);
    EXPECT_EQ(column, transposed(planeOf({{3, 2, 2, 4, 5, 5}})));
    Plane square = planeOf({{0, 0, 0}, {0, 9, 0}, {0, 0, 4}});
    BlurMap(square, 1);
    EXPECT_EQ(square, planeOf({{9, 9, 9}, {9, 6, 6}, {9, 6, 5}}));
}

TEST(DoRespect, ScalesByTheFetchedAlphaTruncating) {
    const Plane A = planeOf({{200, 255, 254, 100, 0}});
    Plane result = A;
    DoRespect(result, planeOf({{255, 128, 1, 200, 255}}));
    // 200; 255 × 128 / 255 = 128; 254 / 255 -> 0; 20000 / 255 = 78.4 -> 78; 0.
    EXPECT_EQ(result, planeOf({{200, 128, 0, 78, 0}}));
}

TEST(DoTransparency, RefusesBadInputsBeforeChangingAnything) {
    struct Case {
        const char* what;
        void (*spoil)(TransparencyStore&);
    } cases[] = {
        {"centre level -1", [](TransparencyStore& s) { s.LC = -1; }},
        {"edge level 256", [](TransparencyStore& s) { s.LE = 256; }},
        {"softness 9", [](TransparencyStore& s) { s.S = 9; }},
        {"softness -1", [](TransparencyStore& s) { s.S = -1; }},
        {"width off", [](TransparencyStore& s) { s.brush.W = 5; }},
        {"backup smaller", [](TransparencyStore& s) { s.brush.backup.a = Plane(6, 3); }},
        {"working empty", [](TransparencyStore& s) { s.brush.working.a = Plane(); }},
    };
    for (const auto& c : cases) {
        TransparencyStore store = opaqueBrush(6, 4);
        c.spoil(store);
        const TransparencyStore before = store;
        EXPECT_THROW(DoTransparency(store), std::invalid_argument) << c.what;
        EXPECT_EQ(store.brush.working, before.brush.working) << c.what;
        EXPECT_EQ(store.TH, before.TH) << c.what;
    }
    Plane A(3, 3);
    EXPECT_THROW(BlurMap(A, 9), std::invalid_argument);
    EXPECT_THROW(DoRespect(A, Plane(3, 2)), std::invalid_argument);
    TransparencyStore store = opaqueBrush(3, 3);
    EXPECT_THROW(DoFinalMap(store, RampMaps{A, Plane(2, 3)}), std::invalid_argument);
}

}  // namespace
}  // namespace wex::transparency
