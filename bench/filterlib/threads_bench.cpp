// The filter library's bands of rows on its pool of threads: the 3 x 3
// convolution and the 3 x 3 median on the 3840 x 2160 frame with one thread
// and with eight, measured in turns in the same run (wall-clock time: the
// point is what the other threads take off it). Prints each speed-up.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench_common.h"
#include "bench_frames.h"
#include "filterlib/filterlib.h"
#include "timing_reporter.h"

namespace fl = wex::filterlib;
using wex::bench::Frame;

namespace {

constexpr int kThreads[] = {1, 8};

Frame& uhdFrame() {
    for (Frame& f : wex::bench::frames())
        if (f.w == 3840) return f;
    return wex::bench::frames().back();
}

void convolve(Frame& f) {
    const float* k = wex::bench::kSharpen;
    fl::ConvolveAlpha(f.dr.data(), f.dg.data(), f.db.data(), f.r.data(), f.g.data(), f.b.data(),
                      f.a.data(), 255, static_cast<int16_t>(f.w), static_cast<int16_t>(f.h), k[0],
                      k[1], k[2], k[3], k[4], k[5], k[6], k[7], k[8], 1.0f, 0);
}

void median(Frame& f) {
    fl::FastMedian(f.r.data(), f.g.data(), f.b.data(), f.dr.data(), f.dg.data(), f.db.data(),
                   f.a.data(), 255, f.w, f.h);
}

void registerRuns(const std::string& entry, void (*body)(Frame&)) {
    for (int threads : kThreads)
        benchmark::RegisterBenchmark((entry + "/" + std::to_string(threads)).c_str(),
                                     [body, threads](benchmark::State& state) {
                                         fl::setThreadCount(threads);
                                         Frame& f = uhdFrame();
                                         for (auto _ : state) {
                                             body(f);
                                             benchmark::ClobberMemory();
                                         }
                                         fl::setThreadCount(1);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
}

void printSpeedUps(const wex::bench::TimingReporter& t) {
    for (const char* entry : {"ConvolveAlpha", "FastMedian"}) {
        const double one = t.time(std::string(entry) + "/1/real_time");
        const double eight = t.time(std::string(entry) + "/8/real_time");
        if (one > 0 && eight > 0)
            std::printf("%s 3840x2160: 1 thread %.2f ms, 8 threads %.2f ms, %.1fx (goal: at least "
                        "5x)\n",
                        entry, one, eight, one / eight);
    }
}

}  // namespace

int main(int argc, char** argv) {
    registerRuns("ConvolveAlpha", convolve);
    registerRuns("FastMedian", median);
    return wex::bench::runWithSummary(argc, argv, wex::bench::TimingReporter::Clock::Real,
                                      printSpeedUps);
}
