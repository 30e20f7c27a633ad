// The byte convolutions with whole-number weights run in integers, in vector
// code built for each instruction set the processor has. Each kind of kernel
// (16- and 32-bit sums, divisors taken by a shift or by the float division,
// and kernels the integer form must refuse) against the plain per-pixel loop,
// byte for byte, at widths on both sides of every vector length, every kind of
// mode byte, and each vector level this machine runs.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "filterlib/filterlib.h"
#include "filterlib/integer_convolve.h"
#include "filterlib/reference/reference.h"
#include "fixtures.h"

namespace wex::filterlib::test {
namespace {

namespace fl = wex::filterlib;
namespace ref = wex::filterlib::reference;
using detail::VectorLevel;

enum class Form { sixteenBitShift, sixteenBitDivide, wideShift, wideDivide, floats };

struct KernelCase {
    const char* name;
    float k[9];
    float div;
    int32_t bias;
    Form form;  // the path the kernel must take
};

const KernelCase kKernels[] = {
    {"sharpen", {0, -1, 0, -1, 5, -1, 0, -1, 0}, 1, 0, Form::sixteenBitShift},
    {"emboss", {-1, -1, 0, -1, 0, 1, 0, 1, 1}, 1, 128, Form::sixteenBitShift},
    {"edges", {1, 1, 1, 1, -8, 1, 1, 1, 1}, 0, -40, Form::sixteenBitShift},
    {"halves", {0, 1, 0, 0, 1, 0, 0, 0, 0}, 2, 0, Form::sixteenBitShift},
    {"sixteenths", {1, 2, 1, 2, 4, 2, 1, 2, 1}, 16, 3, Form::sixteenBitShift},
    {"by 256", {-1, 2, 1, 2, 8, 2, 1, 2, -1}, 256, -1, Form::sixteenBitShift},
    // Sums, offset and rounding within 16 bits: 128 * 255 + 1 + 1 = 32642;
    // one more unit of weight and they are not.
    {"16-bit edge", {-16, 16, -16, 16, -16, 16, -16, 16, 0}, 1, 1, Form::sixteenBitShift},
    {"beyond 16 bits", {-16, 16, -16, 16, -17, 16, -16, 16, 0}, 1, 1, Form::wideShift},
    {"box", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9, 0, Form::sixteenBitDivide},
    {"thirds", {0, 1, 0, 1, 1, 0, 0, 0, 0}, 3, -5, Form::sixteenBitDivide},
    {"wide", {300, -200, 0, 0, 1, 0, 0, -200, 100}, 4, 7, Form::wideShift},
    {"wide bias", {0, -1, 0, -1, 5, -1, 0, -1, 0}, 64, 900, Form::wideShift},
    {"wide thirds", {300, -200, 0, 0, 1, 0, 0, -200, 100}, 3, 7, Form::wideDivide},
    {"fractional", {0.5f, 0, 0, 0, 1, 0, 0, 0, 0.5f}, 1, 0, Form::floats},
    // Divisors no shift takes: the exact sum then goes through the float division.
    {"fractional divisor", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 0.5f, 0, Form::sixteenBitDivide},
    {"negative divisor", {0, -1, 0, -1, 5, -1, 0, -1, 0}, -4, 60, Form::sixteenBitDivide},
    {"by 512", {1, 2, 1, 2, 4, 2, 1, 2, 1}, 512, 0, Form::sixteenBitDivide},
    {"odd divisor", {1, 2, 1, 2, 4, 2, 1, 2, 1}, 7.5f, 2, Form::sixteenBitDivide},
    {"too large", {70000, 0, 0, 0, 1, 0, 0, 0, 0}, 1, 0, Form::floats},
    {"sum beyond 2^24", {9000, 9000, 9000, 9000, 9000, 9000, 9000, 9000, 9000}, 1, 0, Form::floats},
};

std::optional<Form> formOf(const KernelCase& c) {
    const auto k = detail::integerKernel(detail::makeKernel3(
        c.k[0], c.k[1], c.k[2], c.k[3], c.k[4], c.k[5], c.k[6], c.k[7], c.k[8], c.div, c.bias));
    if (!k) return Form::floats;
    if (k->bySixteenBits) return k->byShift ? Form::sixteenBitShift : Form::sixteenBitDivide;
    return k->byShift ? Form::wideShift : Form::wideDivide;
}

TEST(IntegerConvolution, EachKernelTakesTheIntendedPath) {
    for (const KernelCase& c : kKernels)
        EXPECT_EQ(formOf(c), c.form) << c.name;
}

// Bytes of 0 and 255 only drive the sums to their extremes.
Plane extremePlane(int32_t w, int32_t h, std::mt19937& rng) {
    Plane p(w, h);
    for (size_t i = 0; i < p.size(); ++i)
        p.data()[i] = (rng() & 1) ? 255 : 0;
    return p;
}

class VectorLevels : public ::testing::Test {
  protected:
    void TearDown() override { detail::limitVectorLevel(std::nullopt); }
};

TEST_F(VectorLevels, ConvolveAlphaMatchesThePlainLoopAtEveryLevel) {
    std::mt19937 rng(3141);
    const int32_t widths[] = {1, 2, 3, 7, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129, 200};
    for (VectorLevel level : detail::supportedVectorLevels()) {
        detail::limitVectorLevel(level);
        for (const KernelCase& c : kKernels)
            for (int32_t w : widths)
                for (int32_t h : {1, 2, 5})
                    for (uint8_t mode : {255, 254, 128, 0}) {
                        const bool extreme = (w + h) % 2 == 0;
                        PlaneSet s = randomPlaneSet(w, h, rng);
                        if (extreme) s.r = s.g = s.b = extremePlane(w, h, rng);
                        const PlaneSet start = randomPlaneSet(w, h, rng);
                        PlaneSet lib = start, plain = start;
                        const auto* k = c.k;
                        auto call = [&](auto fn, PlaneSet& d) {
                            fn(d.r.data(), d.g.data(), d.b.data(), s.r.data(), s.g.data(),
                               s.b.data(), s.a.data(), mode, static_cast<int16_t>(w),
                               static_cast<int16_t>(h), k[0], k[1], k[2], k[3], k[4], k[5], k[6],
                               k[7], k[8], c.div, c.bias);
                        };
                        call(&fl::ConvolveAlpha, lib);
                        call(&ref::ConvolveAlpha, plain);
                        ASSERT_TRUE(lib == plain)
                            << c.name << " " << w << "x" << h << " mode " << int{mode} << " level "
                            << static_cast<int>(level);
                    }
    }
}

TEST_F(VectorLevels, Convolve8MatchesThePlainLoopAtEveryLevel) {
    std::mt19937 rng(2718);
    for (VectorLevel level : detail::supportedVectorLevels()) {
        detail::limitVectorLevel(level);
        for (const KernelCase& c : kKernels)
            for (int32_t w : {1, 9, 31, 33, 64, 97}) {
                const int32_t h = 4;
                const Plane s = extremePlane(w, h, rng);
                Plane lib = randomPlane(w, h, rng), plain = lib;
                const auto* k = c.k;
                fl::Convolve8(lib.data(), s.data(), static_cast<int16_t>(w),
                              static_cast<int16_t>(h), k[0], k[1], k[2], k[3], k[4], k[5], k[6],
                              k[7], k[8], c.div, c.bias);
                ref::Convolve8(plain.data(), s.data(), static_cast<int16_t>(w),
                               static_cast<int16_t>(h), k[0], k[1], k[2], k[3], k[4], k[5], k[6],
                               k[7], k[8], c.div, c.bias);
                ASSERT_TRUE(lib == plain)
                    << c.name << " width " << w << " level " << static_cast<int>(level);
            }
    }
}

}  // namespace
}  // namespace wex::filterlib::test
