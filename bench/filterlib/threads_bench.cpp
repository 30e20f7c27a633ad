// The filter library's bands of rows on its pool of threads: the 3 x 3
// convolution and the 3 x 3 median on the 3840 x 2160 frame with one thread
// and with eight, measured in turns in the same run (wall-clock time: the
// point is what the other threads take off it), beside the least memory
// traffic either call has on the same threads. Prints each speed-up and how
// far each call on eight threads is from that floor.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench_common.h"
#include "bench_frames.h"
#include "filterlib/filterlib.h"
#include "filterlib/rows.h"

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

// Written in the compiler's vector type, so that the loop is vectorised at any
// optimisation level.
typedef uint8_t Bytes __attribute__((vector_size(16)));

Bytes loadBytes(const uint8_t* p) {
    Bytes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// d = s ^ a for the three colours of one row: each output byte needs its own
// colour byte and the alpha byte, so no load and no store can be left out.
void floorRow(uint8_t* dr, uint8_t* dg, uint8_t* db, const uint8_t* r, const uint8_t* g,
              const uint8_t* b, const uint8_t* a, int32_t n) {
    int32_t x = 0;
    for (; x + static_cast<int32_t>(sizeof(Bytes)) <= n; x += sizeof(Bytes)) {
        const Bytes va = loadBytes(a + x);
        const Bytes vr = loadBytes(r + x) ^ va, vg = loadBytes(g + x) ^ va,
                    vb = loadBytes(b + x) ^ va;
        std::memcpy(dr + x, &vr, sizeof vr);
        std::memcpy(dg + x, &vg, sizeof vg);
        std::memcpy(db + x, &vb, sizeof vb);
    }
    for (; x < n; ++x) {
        dr[x] = r[x] ^ a[x];
        dg[x] = g[x] ^ a[x];
        db[x] = b[x] ^ a[x];
    }
}

// The least memory traffic of either call: the picture's four source planes
// read once and its three destination planes written once, over the library's
// own bands of rows on its pool.
void memoryFloor(Frame& f) {
    const ptrdiff_t stride = f.stride();
    fl::detail::parallelRows(f.h, 7 * int64_t{f.w}, [&](int64_t first, int64_t end) {
        for (int64_t y = first; y < end; ++y) {
            const ptrdiff_t at = stride * y;
            floorRow(&f.dr[at], &f.dg[at], &f.db[at], &f.r[at], &f.g[at], &f.b[at], &f.a[at], f.w);
        }
    });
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

// Times that a filter left out of the run show as "-".
void printSummary(const wex::bench::MedianReporter& t) {
    const auto time = [&](const std::string& entry, int threads) {
        return t.time(entry + "/" + std::to_string(threads));
    };
    const auto cell = [](double v, const char* unit) {
        char text[32] = "-";
        if (!std::isnan(v)) std::snprintf(text, sizeof text, "%.2f%s", v, unit);
        return std::string(text);
    };
    const double floor8 = time("MemoryFloor", 8);
    std::printf("\n3840x2160, wall-clock ms per call (medians of the repetitions)\n");
    std::printf("%-16s %10s %10s %9s %18s\n", "entry", "1 thread", "8 threads", "speed-up",
                "8 threads / floor");
    for (const char* entry : {"MemoryFloor", "ConvolveAlpha", "FastMedian"}) {
        const double one = time(entry, 1), eight = time(entry, 8);
        if (std::isnan(one) && std::isnan(eight)) continue;
        std::printf("%-16s %10s %10s %9s %18s%s\n", entry, cell(one, "").c_str(),
                    cell(eight, "").c_str(), cell(one / eight, "x").c_str(),
                    cell(eight / floor8, "x").c_str(),
                    std::string(entry) == "MemoryFloor" ? "" : "  (speed-up goal: at least 5x)");
    }
    std::printf("MemoryFloor reads the four planes and writes three (%.0f MB per call).\n",
                7.0 * uhdFrame().w * uhdFrame().h / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    registerRuns("MemoryFloor", memoryFloor);
    registerRuns("ConvolveAlpha", convolve);
    registerRuns("FastMedian", median);
    benchmark::Initialize(&argc, argv);
    wex::bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter);
    benchmark::Shutdown();
    return 0;
}
