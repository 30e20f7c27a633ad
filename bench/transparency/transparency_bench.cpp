// DoTransparency on a 1024 x 1024 brush against the plain computation, at
// softness 0 and 8, measured in the same run; prints the speed-up.
#include "transparency/transparency.h"

#include "brush_fixtures.h"
#include "plain_transparency.h"
#include "timing_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace wex::transparency;

TransparencyStore largeBrush(int32_t S) {
    std::mt19937 random(5);
    TransparencyStore store;
    store.brush = fixtures::makeBrush(1024, 1024, fixtures::Shape::Blobs, random);
    store.fx = 0.4f;
    store.fy = 0.55f;
    store.S = S;
    return store;
}

template <void (*Compute)(TransparencyStore&)>
void run(benchmark::State& state) {
    TransparencyStore store = largeBrush(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        Compute(store);
        benchmark::DoNotOptimize(store.brush.working.a.data());
    }
}

void BM_DoTransparency(benchmark::State& state) {
    run<DoTransparency>(state);
}
void BM_PlainTransparency(benchmark::State& state) {
    run<plain::DoTransparency>(state);
}

BENCHMARK(BM_DoTransparency)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTransparency)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond);

void printRatios(const wex::bench::TimingReporter& t) {
    for (const std::string S : {"0", "8"}) {
        const double fast = t.time("BM_DoTransparency/" + S);
        const double plain = t.time("BM_PlainTransparency/" + S);
        if (fast == 0 || plain == 0) continue;
        std::printf("softness %s: DoTransparency %.2f ms, plain %.2f ms, %.1fx faster\n", S.c_str(),
                    fast, plain, plain / fast);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return wex::bench::runWithSummary(argc, argv, wex::bench::TimingReporter::Clock::Real,
                                      printRatios);
}
