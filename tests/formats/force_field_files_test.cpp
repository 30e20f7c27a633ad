#include "formats/force_field_files.h"

#include <gtest/gtest.h>

#include "format_fixtures.h"
#include "formats/format_error.h"

namespace wex::formats::testing {
namespace {

// A 4 x 3 field (bounds (4, 3)); the spare column and row hold bytes that
// must not reach the files.
struct SmallField {
    Plane x{4, 3}, y{4, 3};
    SmallField() {
        const uint8_t xs[3][4] = {{0, 64, 128, 192}, {255, 129, 127, 1}, {128, 128, 32, 224}};
        const uint8_t ys[3][4] = {{128, 128, 128, 128}, {0, 255, 96, 160}, {130, 126, 16, 240}};
        x.fill(99);
        y.fill(99);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) {
                x(c, r) = xs[r][c];
                y(c, r) = ys[r][c];
            }
    }
};

TEST(ForceFieldFiles, FgaOfASmallFieldNumberByNumber) {
    const SmallField f;
    const std::string expected =
        "4, 3, 1,\n"
        "-2, -1.5, -0.5,\n"
        "2, 1.5, 0.5,\n"
        // row 0: x = b / 128 - 1, times power 2
        "-2, 0, 0,\n"
        "-1, 0, 0,\n"
        "0, 0, 0,\n"
        "1, 0, 0,\n"
        // row 1
        "1.984375, -2, 0,\n"
        "0.015625, 1.984375, 0,\n"
        "-0.015625, -0.5, 0,\n"
        "-1.984375, 0.5, 0,\n"
        // row 2
        "0, 0.03125, 0,\n"
        "0, -0.03125, 0,\n"
        "-1.5, -1.75, 0,\n"
        "1.5, 1.75, 0,\n";
    EXPECT_EQ(encodeFga(f.x, f.y, 2.0f, pictureBounds(4, 3)), expected);
}

// A negative power turns the forces round; no force stays 0, never "-0".
// Each number is the 32-bit float product in the shortest form that reads
// back to the same float.
TEST(ForceFieldFiles, FgaNumbersFollowPowerAndBounds) {
    const SmallField f;
    const FieldBounds box{{-10, 0, -1}, {10, 0.25f, 1}};
    EXPECT_EQ(encodeFga(f.x, f.y, -0.1f, box),
              "4, 3, 1,\n"
              "-10, 0, -1,\n"
              "10, 0.25, 1,\n"
              "0.1, 0, 0,\n"
              "0.05, 0, 0,\n"
              "0, 0, 0,\n"
              "-0.05, 0, 0,\n"
              "-0.09921875, 0.1, 0,\n"
              "-0.00078125, -0.09921875, 0,\n"
              "0.00078125, 0.025, 0,\n"
              "0.09921875, -0.025, 0,\n"
              "0, -0.0015625, 0,\n"
              "0, 0.0015625, 0,\n"
              "0.075, 0.0875, 0,\n"
              "-0.075, -0.0875, 0,\n");
}

TEST(ForceFieldFiles, FlowMapCarriesTheFieldBytes) {
    const SmallField f;
    const PlaneSet map = flowMapPixels(f.x, f.y);
    ASSERT_EQ(map.r.xBound(), 4);
    ASSERT_EQ(map.r.yBound(), 3);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x) {
            EXPECT_EQ(map.r(x, y), f.x(x, y));
            EXPECT_EQ(map.g(x, y), f.y(x, y));
            EXPECT_EQ(map.b(x, y), 0);
            EXPECT_EQ(map.a(x, y), 255);
        }
    EXPECT_EQ(map.r(4, 3), 0);  // spare edges stay 0
}

TEST(ForceFieldFiles, RefusesMissingOrMismatchedFields) {
    EXPECT_THROW(encodeFga(Plane(), Plane(), 1, {}), FormatError);
    EXPECT_THROW(flowMapPixels(Plane(4, 3), Plane(3, 3)), FormatError);
}

}  // namespace
}  // namespace wex::formats::testing
