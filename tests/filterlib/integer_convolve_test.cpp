// The byte convolutions with whole-number weights run in integers, in vector
// code built for each instruction set the processor has. Each kind of kernel
// (16- and 32-bit sums, divisors taken by a shift or by the float division,
// and kernels the integer form must refuse) against the plain per-pixel loop,
// byte for byte, at widths on both sides of every vector length, every kind of
// mode byte, and each vector level this machine runs; and the choice of level,
// which must never be one the processor cannot run.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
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
    // Weights at the ends of a signed byte (taken two taps at a time where the
    // processor can) and one beyond it.
    {"byte weights", {-128, 0, 0, 0, 0, 0, 0, 0, 0}, 1, 126, Form::sixteenBitShift},
    {"byte weights", {127, 0, 0, 0, 0, 0, 0, 0, -1}, 2, -1, Form::sixteenBitShift},
    {"beyond a byte", {0, 0, 0, 0, 128, 0, 0, 0, 0}, 1, -126, Form::sixteenBitShift},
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

// The flags the first processor in /proc/cpuinfo lists; none where there is
// no such file.
std::set<std::string> processorFlags() {
    std::ifstream info("/proc/cpuinfo");
    std::string line;
    while (std::getline(info, line)) {
        if (line.rfind("flags", 0) != 0) continue;
        std::istringstream words(line.substr(line.find(':') + 1));
        return {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
    }
    return {};
}

// A level the processor cannot run would end the program at its first row.
TEST(VectorLevelChoice, OnlyLevelsTheProcessorRunsAreOffered) {
    const std::set<std::string> flags = processorFlags();
    if (flags.empty()) GTEST_SKIP() << "no processor flags to compare with";
    const auto has = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (!flags.count(n)) return false;
        return true;
    };
    const bool avx512 = has({"avx512f", "avx512bw", "avx512vl", "avx512dq"});
    const std::vector<VectorLevel>& levels = detail::supportedVectorLevels();
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels.front(), VectorLevel::plain);
    EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end()));
    for (VectorLevel level : levels) {
        if (level == VectorLevel::avx2) {
            EXPECT_TRUE(has({"avx2"}));
        }
        if (level == VectorLevel::avx512) {
            EXPECT_TRUE(avx512);
        }
    }
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
    // This build has a copy for each level: the best the processor has is used.
    const VectorLevel best = avx512          ? VectorLevel::avx512
                             : has({"avx2"}) ? VectorLevel::avx2
                                             : VectorLevel::plain;
    EXPECT_EQ(levels.back(), best);
#endif
}

// Without a limit the best level runs; a limit gives the best level at or below
// it, so asking for a level this processor lacks still runs, and gives the
// plain loop's bytes.
TEST_F(VectorLevels, TheRowsRunAtTheBestLevelWithinTheLimit) {
    const std::vector<VectorLevel>& levels = detail::supportedVectorLevels();
    detail::limitVectorLevel(std::nullopt);
    EXPECT_EQ(detail::activeVectorLevel(), levels.back());
    std::mt19937 rng(11);
    const int32_t w = 77, h = 5;
    const PlaneSet s = randomPlaneSet(w, h, rng);
    const KernelCase& c = kKernels[0];
    const auto* k = c.k;
    for (VectorLevel limit : {VectorLevel::plain, VectorLevel::avx2, VectorLevel::avx512}) {
        detail::limitVectorLevel(limit);
        const VectorLevel active = detail::activeVectorLevel();
        EXPECT_LE(active, limit);
        EXPECT_NE(std::find(levels.begin(), levels.end(), active), levels.end());
        if (std::find(levels.begin(), levels.end(), limit) != levels.end()) {
            EXPECT_EQ(active, limit);
        }
        PlaneSet lib = s, plain = s;
        for (auto [fn, d] : {std::pair{&fl::ConvolveAlpha, &lib}, {&ref::ConvolveAlpha, &plain}})
            fn(d->r.data(), d->g.data(), d->b.data(), s.r.data(), s.g.data(), s.b.data(),
               s.a.data(), 255, w, h, k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7], k[8], c.div,
               c.bias);
        EXPECT_TRUE(lib == plain) << "limit " << static_cast<int>(limit);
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
