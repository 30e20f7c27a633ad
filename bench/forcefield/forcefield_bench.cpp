// BuildForceFields on a 3840 x 2160 picture, its steps one by one, and the
// encoding a mode click sends; against OpenCV doing the comparable work in the
// same run when OpenCV is present. The filter library runs on one thread,
// except in the runs named AllCores, which use every processor the process
// may run on (`taskset -c 4-7` gives four).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_picture.h"
#include "filterlib/filterlib.h"
#include "filterlib/rows.h"
#include "forcefield/field_encoding.h"
#include "forcefield/force_field.h"
#include "timing_reporter.h"

namespace wex::bench {

const BenchPicture& uhdPicture() {
    static const BenchPicture picture = [] {
        BenchPicture p{3840, 2160, PlaneSet(3840, 2160)};
        std::mt19937 random(7);
        std::uniform_int_distribution<int> grain(-6, 6);
        for (int32_t y = 0; y < p.H; ++y)
            for (int32_t x = 0; x < p.W; ++x) {
                const double u = x / 211.0, v = y / 157.0;
                double c[3] = {128 + 100 * std::sin(u + std::sin(v * 0.7)),
                               128 + 100 * std::sin(v * 1.3 + std::cos(u * 0.5)),
                               128 + 100 * std::sin((u + v) * 0.6)};
                // Hard-edged discs on a grid.
                const double dx = std::fmod(x, 480.0) - 240, dy = std::fmod(y, 432.0) - 216;
                if (dx * dx + dy * dy < 120 * 120) c[(x / 480 + y / 432) % 3] = 250;
                for (int k = 0; k < 3; ++k)
                    p.planes.channel(k)(x, y) =
                        static_cast<uint8_t>(std::clamp(c[k] + grain(random), 0.0, 255.0));
            }
        return p;
    }();
    return picture;
}

namespace {

using namespace wex::forcefield;

void BM_BuildForceFields(benchmark::State& state) {
    const BenchPicture& p = uhdPicture();
    for (auto _ : state) {
        ForceFields f = BuildForceFields(p.W, p.H, p.planes.r, p.planes.g, p.planes.b);
        benchmark::DoNotOptimize(f.ValueField.Y.data());
    }
}

// The steps written out one table at a time, on fresh tables.
void BM_Step_GreyAndSmoothing(benchmark::State& state) {
    const BenchPicture& p = uhdPicture();
    for (auto _ : state) {
        FloatPlane grey, smooth;
        makeGreyMap(p.planes.r, p.planes.g, p.planes.b, grey);
        smoothGrey(grey, smooth);
        benchmark::DoNotOptimize(smooth.data());
    }
}

void BM_Step_EdgeResponses(benchmark::State& state) {
    const BenchPicture& p = uhdPicture();
    FloatPlane grey, smooth;
    makeGreyMap(p.planes.r, p.planes.g, p.planes.b, grey);
    smoothGrey(grey, smooth);
    for (auto _ : state) {
        EdgeResponses e;
        edgeResponses(smooth, e);
        benchmark::DoNotOptimize(e.GY.data());
    }
}

void BM_Step_ContourAndSlope(benchmark::State& state) {
    const BenchPicture& p = uhdPicture();
    FloatPlane grey, smooth;
    makeGreyMap(p.planes.r, p.planes.g, p.planes.b, grey);
    smoothGrey(grey, smooth);
    EdgeResponses edges;
    edgeResponses(smooth, edges);
    for (auto _ : state) {
        state.PauseTiming();
        EdgeResponses e = edges;
        state.ResumeTiming();
        VectorField contour, slope;
        edgeFields(std::move(e), contour, slope);
        benchmark::DoNotOptimize(contour.Y.data());
        benchmark::DoNotOptimize(slope.Y.data());
    }
}

// Contour and Slope straight from the picture in one walk down its rows,
// into fields kept from the run before: what BuildForceFields spends on the
// three steps above.
void BM_EdgeWalkIntoKeptFields(benchmark::State& state) {
    const BenchPicture& p = uhdPicture();
    VectorField contour, slope;
    edgeFieldsOfPicture(p.planes.r, p.planes.g, p.planes.b, contour, slope);
    for (auto _ : state) {
        edgeFieldsOfPicture(p.planes.r, p.planes.g, p.planes.b, contour, slope);
        benchmark::DoNotOptimize(slope.Y.data());
    }
}

void BM_Step_HueAndValue(benchmark::State& state) {
    const BenchPicture& p = uhdPicture();
    for (auto _ : state) {
        ForceFields f;
        colourFields(p.planes.r, p.planes.g, p.planes.b, f);
        benchmark::DoNotOptimize(f.ValueField.Y.data());
    }
}

// A builder that keeps its fields: every call after the first (made outside
// the timing) builds into the tables of the one before, without fresh memory.
void BM_BuildForceFieldsAgain(benchmark::State& state) {
    const BenchPicture& p = uhdPicture();
    ForceFields f;
    BuildForceFields(p.W, p.H, p.planes.r, p.planes.g, p.planes.b, f);
    for (auto _ : state) {
        BuildForceFields(p.W, p.H, p.planes.r, p.planes.g, p.planes.b, f);
        benchmark::DoNotOptimize(f.ValueField.Y.data());
    }
}

// The library on every processor the process may run on for one run, on one
// thread again after it.
class AllCores {
  public:
    AllCores() { filterlib::setThreadCount(0); }
    ~AllCores() { filterlib::setThreadCount(1); }
    AllCores(const AllCores&) = delete;
    AllCores& operator=(const AllCores&) = delete;
};

void BM_BuildForceFieldsAgainAllCores(benchmark::State& state) {
    const AllCores cores;
    state.counters["threads"] = filterlib::threadCount();
    BM_BuildForceFieldsAgain(state);
}

// The floor under a build into kept fields: the eight tables cleared by
// memset, nothing computed, in bands of rows on the library's threads as the
// build runs them (one thread, or all of them).
void fillEightTables(const BenchPicture& p, ForceFields& f) {
    FloatPlane* tables[] = {&f.ContourField.X, &f.ContourField.Y, &f.SlopeField.X, &f.SlopeField.Y,
                            &f.HueField.X,     &f.HueField.Y,     &f.ValueField.X, &f.ValueField.Y};
    filterlib::detail::parallelRows(
        p.H + 1, 40 * (int64_t{p.W} + 1), [&](int64_t first, int64_t end) {
            for (FloatPlane* t : tables)
                std::memset(t->row(static_cast<int32_t>(first)), 0,
                            sizeof(float) * static_cast<size_t>(t->stride() * (end - first)));
        });
}

void BM_FillEightKeptTables(benchmark::State& state) {
    const BenchPicture& p = uhdPicture();
    ForceFields f;
    BuildForceFields(p.W, p.H, p.planes.r, p.planes.g, p.planes.b, f);
    for (auto _ : state) {
        fillEightTables(p, f);
        benchmark::DoNotOptimize(f.ValueField.Y.data());
    }
}

void BM_FillEightKeptTablesAllCores(benchmark::State& state) {
    const AllCores cores;
    state.counters["threads"] = filterlib::threadCount();
    BM_FillEightKeptTables(state);
}

// The floor under any computation that returns the four fields: making their
// eight tables, zero-filled, and nothing else.
void BM_EightFreshTables(benchmark::State& state) {
    const BenchPicture& p = uhdPicture();
    for (auto _ : state) {
        std::vector<FloatPlane> tables;
        for (int i = 0; i < 8; ++i)
            tables.emplace_back(p.W, p.H);
        benchmark::DoNotOptimize(tables.back().data());
    }
}

void BM_EncodeField(benchmark::State& state) {
    const BenchPicture& p = uhdPicture();
    const ForceFields f = BuildForceFields(p.W, p.H, p.planes.r, p.planes.g, p.planes.b);
    for (auto _ : state) {
        EncodedField e = encodeField(f.ContourField);
        benchmark::DoNotOptimize(e.BY.data());
    }
}

BENCHMARK(BM_BuildForceFields)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step_GreyAndSmoothing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step_EdgeResponses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step_ContourAndSlope)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EdgeWalkIntoKeptFields)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step_HueAndValue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildForceFieldsAgain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildForceFieldsAgainAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EightFreshTables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillEightKeptTables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillEightKeptTablesAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EncodeField)->Unit(benchmark::kMillisecond);

void printSummary(const TimingReporter& t) {
    const double built = t.time("BM_BuildForceFields");
    const double again = t.time("BM_BuildForceFieldsAgain");
    const double tables = t.time("BM_EightFreshTables");
    if (built > 0)
        std::printf(
            "BuildForceFields 3840 x 2160: first call %.1f ms, into kept fields %.1f ms "
            "(goal: under 80 ms); making eight zeroed tables alone %.1f ms\n",
            built, again, tables);
    const double fill = t.time("BM_FillEightKeptTables");
    if (again > 0 && fill > 0)
        std::printf("into kept fields against writing their eight tables: %.1f / %.1f ms = %.2f\n",
                    again, fill, again / fill);
    const double allCores = t.time("BM_BuildForceFieldsAgainAllCores/real_time");
    const double fillAll = t.time("BM_FillEightKeptTablesAllCores/real_time");
    const double threads = t.counter("BM_BuildForceFieldsAgainAllCores/real_time", "threads");
    if (again > 0 && allCores > 0)
        std::printf(
            "into kept fields on %.0f threads %.1f ms: %.2fx one thread; writing the tables "
            "on as many %.1f ms\n",
            threads, allCores, again / allCores, fillAll);
    const double cvFresh = t.time("BM_OpenCV_FreshImages");
    const double cvKept = t.time("BM_OpenCV_KeptImages");
    if (built > 0 && cvFresh > 0)
        std::printf("first call against OpenCV on fresh images: %.1f / %.1f ms = %.2f\n", built,
                    cvFresh, built / cvFresh);
    if (again > 0 && cvKept > 0)
        std::printf(
            "into kept fields against OpenCV on kept images: %.1f / %.1f ms = %.2f (goal: at "
            "most 1.5)\n",
            again, cvKept, again / cvKept);
}

}  // namespace
}  // namespace wex::bench

int main(int argc, char** argv) {
    wex::filterlib::setThreadCount(1);
#ifdef WEX_BENCH_OPENCV
    wex::bench::registerOpenCvRun();
#endif
    return wex::bench::runWithSummary(argc, argv, wex::bench::TimingReporter::Clock::Real,
                                      wex::bench::printSummary);
}
