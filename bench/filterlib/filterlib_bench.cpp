// Every entry point of the filter library against its plain reference loop, and
// the operations OpenCV also has against OpenCV, on the same frames in the same
// run, all on one thread. The table at the end gives the ratios.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_common.h"
#include "bench_frames.h"
#include "filterlib/filterlib.h"
#include "filterlib/reference/reference.h"

namespace fl = wex::filterlib;
namespace ref = wex::filterlib::reference;
using wex::bench::Frame;

namespace {

// Registers the library body and then the reference body on each frame, so runOrder holds
// entry/size/library followed by entry/size/reference for each size.
template <typename Library, typename Reference>
void compareBodies(const std::string& entry, Library library, Reference reference) {
    for (Frame& f : wex::bench::frames()) {
        wex::bench::addRun(entry, f, "library", library);
        wex::bench::addRun(entry, f, "reference", reference);
    }
}

// Registers call(fn, frame) for the library's fn and the reference's on every frame.
template <typename Fn, typename Call>
void compare(const std::string& entry, Fn library, Fn reference, Call call) {
    // Fn is deduced from both pointers, so the library and reference functions must have the same
    // type; call receives whichever of the two the body is for.
    compareBodies(
        entry, [=](Frame& f) { call(library, f); }, [=](Frame& f) { call(reference, f); });
}

// Registers a library entry point that has no loop of its own to compare with
// (the scalar conversions), called once per pixel.
template <typename Call>
void alone(const std::string& entry, Call call) {
    // Registers only a "library" run, so the table row shows "-" in the reference columns.
    for (Frame& f : wex::bench::frames())
        wex::bench::addRun(entry, f, "library", call);
}

void registerComparisons() {
    compare("ConvolveAlpha", &fl::ConvolveAlpha, &ref::ConvolveAlpha, [](auto fn, Frame& f) {
        const float* k = wex::bench::kSharpen;
        // Passes the sharpening kernel's nine taps in reading order with divisor 1.0f. Width and
        // height are narrowed to int16_t, which holds 3840 and 2160.
        fn(f.dr.data(), f.dg.data(), f.db.data(), f.r.data(), f.g.data(), f.b.data(), f.a.data(),
           255, static_cast<int16_t>(f.w), static_cast<int16_t>(f.h), k[0], k[1], k[2], k[3], k[4],
           k[5], k[6], k[7], k[8], 1.0f, 0);
    });
    compare("Convolve8", &fl::Convolve8, &ref::Convolve8, [](auto fn, Frame& f) {
        // Passes nine taps of 1 and 9.0f, their sum, working from the alpha plane into da.
        fn(f.da.data(), f.a.data(), static_cast<int16_t>(f.w), static_cast<int16_t>(f.h), 1, 1, 1,
           1, 1, 1, 1, 1, 1, 9.0f, 0);
    });
    compare("ConvolveF", &fl::ConvolveF, &ref::ConvolveF, [](auto fn, Frame& f) {
        // Passes the horizontal Sobel taps, working from the grey float plane into df.
        fn(f.f.data(), f.df.data(), f.w, f.h, -1, 0, 1, -2, 0, 2, -1, 0, 1, 1.0f, 128);
    });
    compare("SobelF", &fl::SobelF, &ref::SobelF,
            [](auto fn, Frame& f) { fn(f.f.data(), f.df.data(), f.w, f.h); });
    // Builds one body from a pair of passes. pass1 writes the work planes wr, wg and wb from r, g
    // and b, and pass2 reads them into dr, dg and db, so pass2 depends on what pass1 just wrote.
    auto gaussPair = [](auto pass1, auto pass2) {
        return [=](Frame& f) {
            const std::vector<float>& w = wex::bench::gaussWeights();
            // c is 32 for the 33-entry half table that gaussWeights returns.
            const int32_t c = static_cast<int32_t>(w.size()) - 1;
            pass1(f.wr.data(), f.wg.data(), f.wb.data(), f.r.data(), f.g.data(), f.b.data(), f.w,
                  f.h, w.data(), c);
            pass2(f.dr.data(), f.dg.data(), f.db.data(), f.wr.data(), f.wg.data(), f.wb.data(), f.w,
                  f.h, w.data(), c);
        };
    };
    // Both passes are timed as one run under the name that the target and the OpenCV runs use.
    compareBodies("xFastGaussPass1+2", gaussPair(&fl::xFastGaussPass1, &fl::xFastGaussPass2),
                  gaussPair(&ref::xFastGaussPass1, &ref::xFastGaussPass2));
    compare("FastTint", &fl::FastTint, &ref::FastTint, [](auto fn, Frame& f) {
        fn(f.r.data(), f.g.data(), f.b.data(), f.dr.data(), f.dg.data(), f.db.data(), 255, 200, 120,
           f.w, f.h);
    });
    compare("FastThreshold", &fl::FastThreshold, &ref::FastThreshold, [](auto fn, Frame& f) {
        fn(f.r.data(), f.g.data(), f.b.data(), f.dr.data(), f.dg.data(), f.db.data(), f.w, f.h, 128,
           0);
    });
    compare("FastPosterize", &fl::FastPosterize, &ref::FastPosterize, [](auto fn, Frame& f) {
        fn(f.dr.data(), f.dg.data(), f.db.data(), f.w, f.h, f.r.data(), f.g.data(), f.b.data(), 6);
    });
    // The count passed is hr.size() - 1, which is 1,050,624 for the square frame's 1025 x 1025
    // planes.
    compare("FastHSVandRGB", &fl::FastHSVandRGB, &ref::FastHSVandRGB, [](auto fn, Frame& f) {
        // The unchanged round trip, in place on planes of their own, which it leaves as
        // they are.
        fn(0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, f.hr.data(), f.hg.data(), f.hb.data(),
           static_cast<int32_t>(f.hr.size()) - 1);
    });
    // FastChannelAdd and FastChannelMultiply work on dr in place, starting from whatever the
    // previous run left there.
    compare("FastChannelAdd", &fl::FastChannelAdd, &ref::FastChannelAdd,
            [](auto fn, Frame& f) { fn(f.dr.data(), f.w, f.h, 3); });
    compare("FastChannelMultiply", &fl::FastChannelMultiply, &ref::FastChannelMultiply,
            [](auto fn, Frame& f) { fn(f.dr.data(), f.w, f.h, 0.98f); });
    compare("SetValue", &fl::SetValue, &ref::SetValue, [](auto fn, Frame& f) {
        fn(f.dr.data(), f.dg.data(), f.db.data(), wex::bench::valueTable(),
           static_cast<int16_t>(f.w), static_cast<int16_t>(f.h));
    });
    compare("ApplyValueNoise", &fl::ApplyValueNoise, &ref::ApplyValueNoise, [](auto fn, Frame& f) {
        fn(f.dr.data(), f.dg.data(), f.db.data(), f.a.data(), 255, f.w, f.h, 64);
    });
    compare("ApplyColorNoise", &fl::ApplyColorNoise, &ref::ApplyColorNoise, [](auto fn, Frame& f) {
        fn(f.dr.data(), f.dg.data(), f.db.data(), f.a.data(), 255, f.w, f.h, 64);
    });
    compare("FastJitter", &fl::FastJitter, &ref::FastJitter, [](auto fn, Frame& f) {
        fn(f.dr.data(), f.dg.data(), f.db.data(), f.a.data(), f.w, f.h, f.r.data(), f.g.data(),
           f.b.data(), 4, 255);
    });
    compare("FastMedian", &fl::FastMedian, &ref::FastMedian, [](auto fn, Frame& f) {
        fn(f.r.data(), f.g.data(), f.b.data(), f.dr.data(), f.dg.data(), f.db.data(), f.a.data(),
           255, f.w, f.h);
    });
    compare("ApplyPaperTexture", &fl::ApplyPaperTexture, &ref::ApplyPaperTexture,
            [](auto fn, Frame& f) {
                fn(f.dr.data(), f.dg.data(), f.db.data(), f.a.data(), f.bump.data(), 255, f.w, f.h,
                   64, 64, 20);
            });
    compare("FastZoom", &fl::FastZoom, &ref::FastZoom, [](auto fn, Frame& f) {
        // Passes w - 1, h - 1 and the centre w / 2, h / 2, which is 1023, 1023, 512, 512 on the
        // square frame.
        fn(f.r.data(), f.g.data(), f.b.data(), f.a.data(), f.dr.data(), f.dg.data(), f.db.data(),
           255, f.w - 1, f.h - 1, f.w / 2, f.h / 2, 16, 0.05f);
    });
    compare("FastMotionBlur", &fl::FastMotionBlur, &ref::FastMotionBlur, [](auto fn, Frame& f) {
        fn(f.r.data(), f.g.data(), f.b.data(), f.a.data(), f.dr.data(), f.dg.data(), f.db.data(),
           255, f.w, f.h, 0, 0, 14, 7, 1);
    });
    compare("GoodTransform_32", &fl::GoodTransform_32, &ref::GoodTransform_32,
            [](auto fn, Frame& f) {
                const wex::bench::Warp& w = wex::bench::kWarp;
                // Source and destination have the frame's size and use kWarp's shift, scale and
                // angle; the OpenCV warpAffine run uses the same warp through warpMatrix.
                fn(f.r.data(), f.g.data(), f.b.data(), f.a.data(), f.dr.data(), f.dg.data(),
                   f.db.data(), f.da.data(), f.w, f.h, f.w, f.h, w.tx, w.ty, w.scale, w.angle, 0);
            });
    // The centre moves by a quarter pixel from one call to the next: the library
    // keeps the last disc's shape for the next plane, which a repeat would hit.
    compare("AAcpen", &fl::AAcpen, &ref::AAcpen, [](auto fn, Frame& f) {
        // One counter serves both implementations and both frames, because the generic lambda is
        // instantiated once for their shared function-pointer type. Calls alternate the x offset
        // between +0.25 on odd counts and 0.
        static int call = 0;
        const float x = f.w * 0.5f + 0.25f * static_cast<float>(++call % 2);
        // The last two arguments are the plane's full width and height, each one more than the
        // frame's.
        fn(f.dr.data(), x, f.h * 0.5f, 40.0f, 255.0f, 0.2f, f.w + 1, f.h + 1);
    });

    // The sum goes to DoNotOptimize so that the calls are not removed, and the loops below do the
    // same.
    alone("noise3", [](Frame& f) {
        float sum = 0.0f;
        for (int32_t y = 0; y < f.h; ++y)
            for (int32_t x = 0; x < f.w; ++x) {
                const float v[3] = {x / 23.0f, y / 23.0f, 0.5f};
                sum += fl::noise3(v);
            }
        benchmark::DoNotOptimize(sum);
    });
    alone("RGB_To_HSV", [](Frame& f) {
        float sum = 0.0f;
        // Covers every element of the planes, including the extra column and row: 1,050,625 calls
        // on the square frame.
        for (size_t i = 0; i < f.r.size(); ++i) {
            float h, s, v;
            fl::RGB_To_HSV(f.r[i] / 255.0f, f.g[i] / 255.0f, f.b[i] / 255.0f, h, s, v);
            sum += h + s + v;
        }
        benchmark::DoNotOptimize(sum);
    });
    alone("RGB_To_HSV_Row", [](Frame& f) {
        std::vector<float> h(static_cast<size_t>(f.w)), v(h.size());
        // Rows start at multiples of w + 1, and each call covers the w pixels of one row; only the
        // first h and v of each row feed the sum.
        const size_t stride = static_cast<size_t>(f.w) + 1;
        float sum = 0.0f;
        for (int32_t y = 0; y < f.h; ++y) {
            const size_t at = stride * static_cast<size_t>(y);
            fl::RGB_To_HSV_Row(&f.r[at], &f.g[at], &f.b[at], f.w, h.data(), v.data());
            sum += h[0] + v[0];
        }
        benchmark::DoNotOptimize(sum);
    });
    // Sends each element to YUV and straight back, so one run times both conversions.
    alone("f_rgb2yuv+f_yuv2rgb", [](Frame& f) {
        float sum = 0.0f;
        for (size_t i = 0; i < f.r.size(); ++i) {
            float y, u, v, r, g, b;
            fl::f_rgb2yuv(f.r[i], f.g[i], f.b[i], y, u, v);
            fl::f_yuv2rgb(y, u, v, r, g, b);
            sum += r + g + b;
        }
        benchmark::DoNotOptimize(sum);
    });
}

}  // namespace

int main(int argc, char** argv) {
    // The targets are for one thread; OpenCV is held to one thread as well.
    fl::setThreadCount(1);
    // Reads the command-line flags, a filter among them, before registration. Runs that a filter
    // skips leave NaN times, and printRatios passes over them.
    benchmark::Initialize(&argc, argv);
    registerComparisons();
#ifdef WEX_BENCH_OPENCV
    // The OpenCV runs are registered after all the library runs, and printRatios matches them by
    // name, not by position.
    wex::bench::registerOpenCvComparisons();
#endif
    wex::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Called after the benchmarks, since it reads the times the reporter gathered while they ran.
    reporter.printRatios(stdout);
    benchmark::Shutdown();
    return 0;
}
