// "Film grain", "Perlin noise", "Snowfall" and "Wet paint" on one 512 x 512
// frame, one core, each against its plain per-pixel loop (the tests' loop as
// written) in the same run: every iteration runs the effect, then the plain
// loop, on the same input, and each is timed on the thread's CPU clock, so
// that both see the same state of a shared machine. Reported: the effect's
// time per frame (the benchmark's time), the goal, the plain loop's median and
// the ratio of the medians. (The plain snowfall paints with the library's own
// pen, so its ratio shows the effect's loop alone.)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "bench_common.h"
#include "effects/process_frame.h"
#include "filterlib/filterlib.h"
#include "group2/as_written.h"

namespace wex {
namespace {

constexpr int32_t kSide = 512;

class BrushSizeHost : public EffectHost {
  public:
    Plane gradient(int16_t) override { return Plane(255, 2); }
    int32_t paperWidth() override { return 0; }
    int32_t paperHeight() override { return 0; }
    Plane bump() override { return Plane(); }
    int32_t brushWidth() override { return kSide; }
    int32_t brushHeight() override { return kSide; }
};

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

using Plain = std::function<void(const PlaneSet& S, PlaneSet& D, UniformRandom& rnd)>;

struct Case {
    const char* effect;
    Slots slots;
    double goalMs;
    Plain plain;
};

void runCase(benchmark::State& state, const Case& c) {
    filterlib::setThreadCount(1);
    const PlaneSet S = shadedBenchPicture(kSide);
    PlaneSet D = S, plainD = S;
    BrushSizeHost host;
    EffectState effects;
    effects.host = &host;
    effects.CurrentFrame = 7;
    UniformRandom plainRandom;
    const EffectRunner& effect = effectTable().at(c.effect);
    std::vector<double> effectMs, plainMs;
    for (auto _ : state) {
        D = S;
        EffectFrame frame{S, D, kSide, kSide, 255};
        const double start = threadCpuMs();
        effect(frame, c.slots, effects);
        const double between = threadCpuMs();
        plainD = S;
        c.plain(S, plainD, plainRandom);
        const double end = threadCpuMs();
        benchmark::DoNotOptimize(D.r.data());
        benchmark::DoNotOptimize(plainD.r.data());
        state.SetIterationTime((between - start) / 1e3);
        effectMs.push_back(between - start);
        plainMs.push_back(end - between);
    }
    state.counters["goal_ms"] = c.goalMs;
    state.counters["plain_ms"] = median(plainMs);
    state.counters["speed_up"] = median(plainMs) / median(effectMs);
    filterlib::setThreadCount(0);
}

const Case kCases[] = {
    {"Film grain",
     {15, 20, 64, 18},
     10,
     [](const PlaneSet& S, PlaneSet& D, UniformRandom& rnd) {
         test::filmGrainAsWritten(S, D, kSide, kSide, 15, 20, 64, 18, rnd);
     }},
    {"Film grain",
     {255, 255, 255, 10},
     10,
     [](const PlaneSet& S, PlaneSet& D, UniformRandom& rnd) {
         test::filmGrainAsWritten(S, D, kSide, kSide, 255, 255, 255, 10, rnd);
     }},
    {"Perlin noise",
     {4, 2, 10, 0},
     10,
     [](const PlaneSet&, PlaneSet& D, UniformRandom&) {
         test::perlinAsWritten(D, kSide, kSide, 4, 2, 10, 0, 7);
     }},
    {"Perlin noise",
     {8, 2, 10, 0},
     25,
     [](const PlaneSet&, PlaneSet& D, UniformRandom&) {
         test::perlinAsWritten(D, kSide, kSide, 8, 2, 10, 0, 7);
     }},
    {"Perlin noise",
     {8, 2, 10, 2},
     25,
     [](const PlaneSet&, PlaneSet& D, UniformRandom&) {
         test::perlinAsWritten(D, kSide, kSide, 8, 2, 10, 2, 7);
     }},
    {"Snowfall",
     {1000, 10, -10, 10, 40},
     25,
     [](const PlaneSet& S, PlaneSet& D, UniformRandom& rnd) {
         std::vector<SnowFlake> flakes;
         test::snowfallAsWritten(S, D, kSide, kSide, 1000, 10, -10, 10, 40, 0, flakes, rnd);
     }},
    {"Wet paint",
     {20},
     10,
     [](const PlaneSet& S, PlaneSet& D, UniformRandom&) {
         test::wetPaintAsWritten(S, D, kSide, kSide, 20);
     }},
    {"Wet paint",
     {-64},
     10,
     [](const PlaneSet& S, PlaneSet& D, UniformRandom&) {
         test::wetPaintAsWritten(S, D, kSide, kSide, -64);
     }},
};

const bool kRegistered = [] {
    for (const Case& c : kCases) {
        const std::string label = benchLabel("AgainstPlain", c.effect, c.slots);
        benchmark::RegisterBenchmark(label.c_str(), [c](benchmark::State& s) { runCase(s, c); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
}  // namespace wex
