#include "forcefield/force_field.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

#include "effects/rotate_vector.h"
#include "filterlib/filterlib.h"

namespace wex::forcefield {
namespace {

struct Rgb {
    uint8_t r, g, b;
};

// A W x H picture; the spare column and row stay black, as the host hands
// them over.
struct Picture {
    int32_t W, H;
    PlaneSet planes;

    Picture(int32_t w, int32_t h) : W(w), H(h), planes(w, h) {}

    void set(int32_t x, int32_t y, Rgb c) {
        planes.r(x, y) = c.r;
        planes.g(x, y) = c.g;
        planes.b(x, y) = c.b;
    }
    ForceFields build() const { return BuildForceFields(W, H, planes.r, planes.g, planes.b); }
};

Picture flat(int32_t W, int32_t H, Rgb c) {
    Picture p(W, H);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            p.set(x, y, c);
    return p;
}

Picture noise(int32_t W, int32_t H, uint32_t seed) {
    Picture p(W, H);
    std::mt19937 random(seed);
    for (int32_t y = 0; y <= H; ++y)
        for (int32_t x = 0; x <= W; ++x)
            p.set(x, y, {uint8_t(random()), uint8_t(random()), uint8_t(random())});
    return p;
}

// (0, 1) turned by `degrees` the way the field's own factor does it.
std::pair<double, double> upTurnedBy(double degrees) {
    const double theta = static_cast<float>(degrees * 0.01745);
    return {-std::sin(theta), std::cos(theta)};
}

bool isPicture(const FloatPlane& p, int32_t x, int32_t y) {
    return x < p.xBound() && y < p.yBound();
}

TEST(ForceField, FlatPictureHasNoEdgeForceAndOneColourVector) {
    const Picture p = flat(9, 7, {200, 100, 50});  // hue 20 degrees, value 200/255
    const ForceFields f = p.build();
    const auto hue = upTurnedBy(20);
    const auto value = upTurnedBy(static_cast<float>(200 / 255.0) * 360.0f);
    for (int32_t y = 0; y <= p.H; ++y)
        for (int32_t x = 0; x <= p.W; ++x) {
            SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
            // Spare elements included: beyond the picture there is no edge.
            EXPECT_EQ(f.SlopeField.X(x, y), 0.0f);
            EXPECT_EQ(f.SlopeField.Y(x, y), 0.0f);
            EXPECT_EQ(f.ContourField.X(x, y), 0.0f);
            EXPECT_EQ(f.ContourField.Y(x, y), 0.0f);
            if (!isPicture(f.HueField.X, x, y)) continue;
            EXPECT_EQ(f.HueField.X(x, y), f.HueField.X(0, 0));
            EXPECT_EQ(f.HueField.Y(x, y), f.HueField.Y(0, 0));
            EXPECT_EQ(f.ValueField.X(x, y), f.ValueField.X(0, 0));
            EXPECT_EQ(f.ValueField.Y(x, y), f.ValueField.Y(0, 0));
        }
    EXPECT_NEAR(f.HueField.X(0, 0), hue.first, 1e-6);
    EXPECT_NEAR(f.HueField.Y(0, 0), hue.second, 1e-6);
    EXPECT_NEAR(f.ValueField.X(0, 0), value.first, 1e-6);
    EXPECT_NEAR(f.ValueField.Y(0, 0), value.second, 1e-6);
}

TEST(ForceField, ColourVectors) {
    struct Case {
        const char* name;
        Rgb colour;
        double hueX, hueY, valueX, valueY;
    };
    // Hues of 0, 120 and 240 degrees (the factor 0.01745 turns a little short
    // of them); values 0 and 1, whose angle 6.282 falls a little short of a
    // full turn.
    const Case cases[] = {
        {"red", {255, 0, 0}, 0, 1, 0.00119, 1.0},
        {"green", {0, 255, 0}, -0.86622, -0.49966, 0.00119, 1.0},
        {"blue", {0, 0, 255}, 0.86563, -0.50068, 0.00119, 1.0},
        {"black", {0, 0, 0}, 0, 1, 0, 1},
        {"white", {255, 255, 255}, 0, 1, 0.00119, 1.0},
        {"half grey", {128, 128, 128}, 0, 1, 0.01172, -0.99993},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ForceFields f = flat(2, 2, c.colour).build();
        EXPECT_NEAR(f.HueField.X(1, 1), c.hueX, 1e-5);
        EXPECT_NEAR(f.HueField.Y(1, 1), c.hueY, 1e-5);
        EXPECT_NEAR(f.ValueField.X(1, 1), c.valueX, 1e-5);
        EXPECT_NEAR(f.ValueField.Y(1, 1), c.valueY, 1e-5);
    }
}

bool sameBits(const FloatPlane& a, const FloatPlane& b) {
    return a.xBound() == b.xBound() && a.yBound() == b.yBound() &&
           std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// The four fields by the plain steps: the edge responses one table at a time,
// and each pixel's colour converted and (0, 1) turned by its hue and value.
ForceFields plainFields(const Picture& p) {
    ForceFields f;
    FloatPlane grey, smooth;
    makeGreyMap(p.planes.r, p.planes.g, p.planes.b, grey);
    smoothGrey(grey, smooth);
    EdgeResponses edges;
    edgeResponses(smooth, edges);
    edgeFields(std::move(edges), f.ContourField, f.SlopeField);
    f.HueField = {FloatPlane(p.W, p.H), FloatPlane(p.W, p.H)};
    f.ValueField = {FloatPlane(p.W, p.H), FloatPlane(p.W, p.H)};
    for (int32_t y = 0; y <= p.H; ++y)
        for (int32_t x = 0; x <= p.W; ++x) {
            float h, s, v;
            filterlib::RGB_To_HSV(static_cast<float>(p.planes.r(x, y) / 255.0),
                                  static_cast<float>(p.planes.g(x, y) / 255.0),
                                  static_cast<float>(p.planes.b(x, y) / 255.0), h, s, v);
            f.HueField.X(x, y) = 0.0f;
            f.HueField.Y(x, y) = 1.0f;
            RotateVector(h, f.HueField.X(x, y), f.HueField.Y(x, y));
            f.ValueField.X(x, y) = 0.0f;
            f.ValueField.Y(x, y) = 1.0f;
            RotateVector(v * 360.0f, f.ValueField.X(x, y), f.ValueField.Y(x, y));
        }
    return f;
}

// Names the tables of `got` that differ from `expected` in any bit.
std::string differingTables(const ForceFields& got, const ForceFields& expected) {
    std::string names;
    const auto check = [&](const char* name, const FloatPlane& a, const FloatPlane& b) {
        if (!sameBits(a, b)) names += std::string(names.empty() ? "" : ", ") + name;
    };
    check("Contour X", got.ContourField.X, expected.ContourField.X);
    check("Contour Y", got.ContourField.Y, expected.ContourField.Y);
    check("Slope X", got.SlopeField.X, expected.SlopeField.X);
    check("Slope Y", got.SlopeField.Y, expected.SlopeField.Y);
    check("Hue X", got.HueField.X, expected.HueField.X);
    check("Hue Y", got.HueField.Y, expected.HueField.Y);
    check("Value X", got.ValueField.X, expected.ValueField.X);
    check("Value Y", got.ValueField.Y, expected.ValueField.Y);
    return names;
}

// The colour fields against the plain steps at every pixel, made into tables
// of stale values (the edge fields, which colourFields leaves alone, are the
// plain ones).
std::string colourFieldDifferences(const Picture& p) {
    const ForceFields expected = plainFields(p);
    ForceFields f = expected;
    for (FloatPlane* t : {&f.HueField.X, &f.HueField.Y, &f.ValueField.X, &f.ValueField.Y})
        t->fill(std::nanf(""));
    colourFields(p.planes.r, p.planes.g, p.planes.b, f);
    return differingTables(f, expected);
}

// Greys (hue 0), the largest channel shared by two or three channels, every
// byte as the largest value, in each channel.
Picture tiesAndGreys() {
    Picture p(256, 7);
    for (int32_t x = 0; x <= p.W; ++x) {
        const auto v = static_cast<uint8_t>(x), half = static_cast<uint8_t>(x / 2);
        const Rgb rows[8] = {{v, v, v},       {v, v, half}, {half, v, v}, {v, half, v},
                             {v, half, half}, {half, v, 0}, {0, 0, v},    {v, 0, half}};
        for (int32_t y = 0; y <= p.H; ++y)
            p.set(x, y, rows[y]);
    }
    return p;
}

TEST(ForceField, ColourFieldsFollowTheConversionAndTheTurnAtEveryPixel) {
    const struct {
        const char* name;
        Picture picture;
    } cases[] = {{"noise", noise(300, 200, 11)},
                 {"ties and greys", tiesAndGreys()},
                 {"one pixel", noise(1, 1, 12)},
                 // rows around the runs the turns are worked out in
                 {"1022 wide", noise(1022, 3, 13)},
                 {"1023 wide", noise(1023, 3, 14)},
                 {"1024 wide", noise(1024, 2, 15)}};
    for (const auto& c : cases)
        EXPECT_EQ(colourFieldDifferences(c.picture), "") << c.name;
}

// Black on the left, white from x = 4: the smoothed grey across a row is
// 0 0 0 63.75 191.25 255 255 255 and the horizontal Sobel response
// 0 0 255 765 765 255 0 0, the same on every row (edges clamp), with no
// vertical response.
TEST(ForceField, VerticalStepFromBlackToWhite) {
    Picture p(8, 5);
    for (int32_t y = 0; y < p.H; ++y)
        for (int32_t x = 4; x < p.W; ++x)
            p.set(x, y, {255, 255, 255});
    const float gx[8] = {0, 0, 255, 765, 765, 255, 0, 0};
    const ForceFields f = p.build();
    for (int32_t y = 0; y < p.H; ++y)
        for (int32_t x = 0; x < p.W; ++x) {
            SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
            EXPECT_EQ(f.SlopeField.X(x, y), gx[x] / 128);  // 5.98 at the step: not limited
            EXPECT_EQ(f.SlopeField.Y(x, y), 0.0f);
            EXPECT_EQ(f.ContourField.X(x, y), 0.0f);
            EXPECT_EQ(f.ContourField.Y(x, y), gx[x] > 0 ? -1.0f : 0.0f);  // up, along the edge
        }
}

TEST(ForceField, HorizontalStepTurnsContourAlongIt) {
    // White above, black from y = 3: the slope points up towards the bright
    // side, the contour to the left.
    Picture p(5, 6);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < p.W; ++x)
            p.set(x, y, {255, 255, 255});
    const ForceFields f = p.build();
    for (int32_t x = 0; x < p.W; ++x) {
        EXPECT_EQ(f.SlopeField.X(x, 2), 0.0f);
        EXPECT_EQ(f.SlopeField.Y(x, 2), -765.0f / 128);
        EXPECT_EQ(f.ContourField.X(x, 2), -1.0f);
        EXPECT_EQ(f.ContourField.Y(x, 2), 0.0f);
    }
}

TEST(ForceField, ContourStaysWithinUnitWhileSlopeIsNotLimited) {
    const Picture p = noise(64, 48, 3);
    const ForceFields f = p.build();
    float largestSlope = 0;
    for (int32_t y = 0; y <= p.H; ++y)
        for (int32_t x = 0; x <= p.W; ++x) {
            for (float c : {f.ContourField.X(x, y), f.ContourField.Y(x, y)}) {
                EXPECT_GE(c, -1.0f);
                EXPECT_LE(c, 1.0f);
            }
            largestSlope = std::max(
                {largestSlope, std::abs(f.SlopeField.X(x, y)), std::abs(f.SlopeField.Y(x, y))});
        }
    EXPECT_GT(largestSlope, 2.0f) << "the noise should have edges well above 128";
}

TEST(ForceField, GreyTruncatesAndCoversTheSpareElements) {
    struct Case {
        Rgb colour;
        float grey;
    };
    const Case cases[] = {{{0, 0, 0}, 0},         {{1, 1, 0}, 0},    {{1, 1, 1}, 1},
                          {{255, 255, 254}, 254}, {{0, 0, 255}, 85}, {{10, 20, 31}, 20},
                          {{255, 255, 255}, 255}, {{100, 0, 0}, 33}};
    Picture p(3, 2);  // 4 x 3 elements, spare included
    for (int i = 0; i < 8; ++i)
        p.set(i % 4, i / 4, cases[i].colour);
    FloatPlane grey;
    makeGreyMap(p.planes.r, p.planes.g, p.planes.b, grey);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(grey(i % 4, i / 4), cases[i].grey) << i;
}

TEST(ForceField, SmoothingWeighsTheCentreMostAndLeavesTheSpareGrey) {
    FloatPlane grey(3, 3);
    grey(1, 1) = 160;
    grey(3, 1) = 77;  // spare column
    grey(2, 3) = 99;  // spare row
    FloatPlane smooth;
    smoothGrey(grey, smooth);
    const float expected[4][4] = {
        {10, 20, 10, 0}, {20, 40, 20, 77}, {10, 20, 10, 0}, {0, 0, 99, 0}};
    for (int32_t y = 0; y <= 3; ++y)
        for (int32_t x = 0; x <= 3; ++x)
            EXPECT_EQ(smooth(x, y), expected[y][x]) << x << ", " << y;
}

// Tables handed in for reuse hold anything at all; each step must write every
// element, and a table of other bounds is made anew.
TEST(ForceField, StepsOverwriteReusedTablesWhole) {
    const Picture p = noise(23, 17, 5);
    const auto stale = [](int32_t W, int32_t H) {
        FloatPlane t(W, H);
        t.fill(std::nanf(""));
        return t;
    };
    FloatPlane freshGrey, reusedGrey = stale(23, 17);
    makeGreyMap(p.planes.r, p.planes.g, p.planes.b, freshGrey);
    makeGreyMap(p.planes.r, p.planes.g, p.planes.b, reusedGrey);
    EXPECT_EQ(reusedGrey, freshGrey);

    FloatPlane freshSmooth, reusedSmooth = stale(23, 17);
    smoothGrey(freshGrey, freshSmooth);
    smoothGrey(freshGrey, reusedSmooth);
    EXPECT_EQ(reusedSmooth, freshSmooth);

    EdgeResponses fresh, reused{stale(23, 17), stale(4, 4)};
    edgeResponses(freshSmooth, fresh);
    edgeResponses(freshSmooth, reused);
    EXPECT_EQ(reused.GX, fresh.GX);
    EXPECT_EQ(reused.GY, fresh.GY);

    VectorField freshContour, reusedContour{stale(23, 17), stale(23, 17)};
    VectorField slope, reusedSlope{stale(3, 3), stale(23, 17)};
    edgeFields(EdgeResponses(fresh), freshContour, slope);
    edgeFields(EdgeResponses(fresh), reusedContour, reusedSlope);
    EXPECT_EQ(reusedContour.X, freshContour.X);
    EXPECT_EQ(reusedContour.Y, freshContour.Y);
    EXPECT_EQ(reusedSlope.X, slope.X);
    EXPECT_EQ(reusedSlope.Y, slope.Y);

    ForceFields freshColour, reusedColour;
    reusedColour.HueField = {stale(23, 17), stale(23, 17)};
    reusedColour.ValueField = {stale(23, 17), stale(2, 30)};
    colourFields(p.planes.r, p.planes.g, p.planes.b, freshColour);
    colourFields(p.planes.r, p.planes.g, p.planes.b, reusedColour);
    EXPECT_EQ(reusedColour.HueField.X, freshColour.HueField.X);
    EXPECT_EQ(reusedColour.HueField.Y, freshColour.HueField.Y);
    EXPECT_EQ(reusedColour.ValueField.X, freshColour.ValueField.X);
    EXPECT_EQ(reusedColour.ValueField.Y, freshColour.ValueField.Y);

    // And the whole build, which hands tables on, matches the steps run on
    // fresh tables.
    const ForceFields built = p.build();
    EXPECT_EQ(built.SlopeField.X, slope.X);
    EXPECT_EQ(built.SlopeField.Y, slope.Y);
    EXPECT_EQ(built.ContourField.X, freshContour.X);
    EXPECT_EQ(built.ContourField.Y, freshContour.Y);
    EXPECT_EQ(built.HueField.X, freshColour.HueField.X);
    EXPECT_EQ(built.ValueField.Y, freshColour.ValueField.Y);
}

// A builder that keeps its fields: each build into them, after pictures of the
// same and of other sizes, gives what a build into new tables gives.
TEST(ForceField, BuildingIntoKeptFieldsMatchesAFreshBuild) {
    ForceFields kept;
    for (auto [w, h, seed] : {std::tuple{23, 17, 1u}, {23, 17, 2u}, {9, 30, 3u}, {23, 17, 4u}}) {
        const Picture p = noise(w, h, seed);
        BuildForceFields(w, h, p.planes.r, p.planes.g, p.planes.b, kept);
        const ForceFields fresh = p.build();
        for (auto [a, b] : {std::pair{&kept.ContourField, &fresh.ContourField},
                            {&kept.SlopeField, &fresh.SlopeField},
                            {&kept.HueField, &fresh.HueField},
                            {&kept.ValueField, &fresh.ValueField}}) {
            EXPECT_EQ(a->X, b->X) << w << "x" << h << " seed " << seed;
            EXPECT_EQ(a->Y, b->Y) << w << "x" << h << " seed " << seed;
        }
    }
}

// Black and white in blocks of two: the largest edge responses there are,
// every sign of them, and flat stretches that must give +0 slopes and -0
// contour Ys.
Picture hardBlocks(int32_t W, int32_t H) {
    Picture p(W, H);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            if ((x / 2 + y / 2) % 2) p.set(x, y, {255, 255, 255});
    return p;
}

// The walk that makes Contour and Slope from a few rows at a time against the
// steps written out one table at a time, bit for bit, into tables that hold
// stale values or have other bounds.
TEST(ForceField, EdgeWalkMatchesTheStepsBitForBit) {
    const std::pair<int32_t, int32_t> sizes[] = {
        {1, 1}, {1, 9}, {9, 1},  {2, 2},  {0, 0},  {0, 3},  {3, 0},  {3, 2},  {7, 5},
        {8, 3}, {9, 4}, {15, 2}, {16, 3}, {17, 6}, {31, 3}, {32, 2}, {33, 5}, {64, 63}};
    for (auto [w, h] : sizes)
        for (const Picture& p :
             {noise(w, h, static_cast<uint32_t>(w * 100 + h)), hardBlocks(w, h)}) {
            SCOPED_TRACE(testing::Message() << w << " x " << h);
            FloatPlane grey, smooth;
            makeGreyMap(p.planes.r, p.planes.g, p.planes.b, grey);
            smoothGrey(grey, smooth);
            EdgeResponses edges;
            edgeResponses(smooth, edges);
            VectorField contour, slope;
            edgeFields(std::move(edges), contour, slope);

            FloatPlane stale(w, h);
            stale.fill(std::nanf(""));
            VectorField walkedContour{stale, FloatPlane(w + 1, h)}, walkedSlope{stale, stale};
            edgeFieldsOfPicture(p.planes.r, p.planes.g, p.planes.b, walkedContour, walkedSlope);
            EXPECT_TRUE(sameBits(walkedContour.X, contour.X));
            EXPECT_TRUE(sameBits(walkedContour.Y, contour.Y));
            EXPECT_TRUE(sameBits(walkedSlope.X, slope.X));
            EXPECT_TRUE(sameBits(walkedSlope.Y, slope.Y));
        }
}

void poison(ForceFields& f) {
    for (VectorField* field : {&f.ContourField, &f.SlopeField, &f.HueField, &f.ValueField})
        for (FloatPlane* table : {&field->X, &field->Y})
            table->fill(std::nanf(""));
}

// The fields in bands of rows, each starting its walk afresh: any split of
// the rows 0..H (the spare row H among them), run in any order, gives the
// fields of the plain steps, also on pictures too small for the pool to split.
TEST(ForceField, AnySplitIntoBandsGivesThePlainFields) {
    const std::pair<int32_t, int32_t> sizes[] = {{1, 1},  {1, 6}, {7, 1}, {3, 2},
                                                 {17, 5}, {0, 0}, {4, 0}, {0, 4}};
    for (auto [w, h] : sizes) {
        const Picture p = noise(w, h, static_cast<uint32_t>(w * 31 + h));
        const ForceFields expected = plainFields(p);
        const int32_t rows = h + 1;
        for (int32_t bands : {1, 2, 3, 4, rows}) {
            if (bands > rows) continue;
            for (bool backwards : {false, true}) {
                SCOPED_TRACE(testing::Message() << w << " x " << h << ", " << bands << " bands"
                                                << (backwards ? " from the last" : ""));
                ForceFields f = p.build();
                poison(f);
                for (int32_t i = 0; i < bands; ++i) {
                    const int32_t band = backwards ? bands - 1 - i : i;
                    buildForceFieldRows(p.planes.r, p.planes.g, p.planes.b, f, rows * band / bands,
                                        rows * (band + 1) / bands);
                }
                EXPECT_EQ(differingTables(f, expected), "");
            }
        }
    }
}

// The same on the pool's threads, into fresh and into kept tables: 158 rows
// do not divide among 3 or 8 threads.
TEST(ForceField, AnyNumberOfThreadsGivesThePlainFields) {
    const Picture p = noise(301, 157, 77);
    const ForceFields expected = plainFields(p);
    ForceFields kept = p.build();
    for (int threads : {1, 2, 3, 8}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        filterlib::setThreadCount(threads);
        EXPECT_EQ(differingTables(p.build(), expected), "");
        poison(kept);
        BuildForceFields(p.W, p.H, p.planes.r, p.planes.g, p.planes.b, kept);
        EXPECT_EQ(differingTables(kept, expected), "");
        ForceFields steps;
        edgeFieldsOfPicture(p.planes.r, p.planes.g, p.planes.b, steps.ContourField,
                            steps.SlopeField);
        colourFields(p.planes.r, p.planes.g, p.planes.b, steps);
        EXPECT_EQ(differingTables(steps, expected), "");
    }
    filterlib::setThreadCount(0);
}

TEST(ForceField, BandsRefuseRowsAndTablesThatDoNotFit) {
    const Picture p = noise(5, 4, 8);
    ForceFields f = p.build();
    const auto rows = [&](int32_t first, int32_t end) {
        buildForceFieldRows(p.planes.r, p.planes.g, p.planes.b, f, first, end);
    };
    EXPECT_NO_THROW(rows(0, 5));
    EXPECT_NO_THROW(rows(3, 3));
    EXPECT_THROW(rows(-1, 2), std::invalid_argument);
    EXPECT_THROW(rows(2, 6), std::invalid_argument);
    f.HueField.Y = FloatPlane(5, 3);
    EXPECT_THROW(rows(0, 1), std::invalid_argument);
}

TEST(ForceField, PictureWithoutPixelsGivesOnlySpareVectors) {
    const ForceFields f = Picture(0, 0).build();
    ASSERT_EQ(f.ContourField.X.size(), 1u);
    EXPECT_EQ(f.SlopeField.X(0, 0), 0.0f);
    EXPECT_EQ(f.ContourField.Y(0, 0), 0.0f);
    EXPECT_EQ(f.HueField.Y(0, 0), 1.0f);  // black
}

TEST(ForceField, RefusesPlanesOfAnotherSize) {
    const Picture p(4, 3);
    const Plane small(3, 3);
    EXPECT_THROW(BuildForceFields(4, 3, p.planes.r, small, p.planes.b), std::invalid_argument);
    EXPECT_THROW(BuildForceFields(4, 3, p.planes.r, p.planes.g, small), std::invalid_argument);
    EXPECT_THROW(BuildForceFields(5, 3, p.planes.r, p.planes.g, p.planes.b), std::invalid_argument);
    EXPECT_THROW(BuildForceFields(-1, -1, Plane(), Plane(), Plane()), std::invalid_argument);
    FloatPlane grey;
    EXPECT_THROW(makeGreyMap(p.planes.r, p.planes.g, small, grey), std::invalid_argument);
    ForceFields f;
    EXPECT_THROW(colourFields(small, p.planes.g, p.planes.b, f), std::invalid_argument);
}

}  // namespace
}  // namespace wex::forcefield
