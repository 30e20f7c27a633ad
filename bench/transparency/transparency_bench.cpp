// DoTransparency on a 1024 x 1024 brush against the plain computation, at
// softness 0 and 8, measured in the same run; prints the speed-up.
#include "transparency/transparency.h"

#include "brush_fixtures.h"
#include "plain_transparency.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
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

// Keeps each benchmark's time per iteration (the mean when repeated) so the
// ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.aggregate_name.empty() || r.aggregate_name == "mean")
                milliseconds_[r.run_name.str()] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios() const {
        for (const std::string S : {"0", "8"}) {
            const auto fast = milliseconds_.find("BM_DoTransparency/" + S);
            const auto plain = milliseconds_.find("BM_PlainTransparency/" + S);
            if (fast == milliseconds_.end() || plain == milliseconds_.end()) continue;
            std::printf("softness %s: DoTransparency %.2f ms, plain %.2f ms, %.1fx faster\n",
                        S.c_str(), fast->second, plain->second, plain->second / fast->second);
        }
    }

  private:
    std::map<std::string, double> milliseconds_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
}
