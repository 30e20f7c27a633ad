// The "Adjust", "Color" and "Blur" effects on a 512 x 512 frame, one core, each
// run through the editor's dispatch table as a render runs it. Every row shows
// the milliseconds per frame, the goal for that effect and, where the effect's
// arithmetic is written out as a plain per-pixel loop for the tests, that
// loop's time in the same run and the speed-up over it. Times are the
// thread's CPU time, so other work on a shared machine does not count.
#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>
#include <random>
#include <string>

#include "effects/process_frame.h"
#include "filterlib/filterlib.h"
#include "group1/as_written.h"

namespace wex {
namespace {

// Every case works on a square frame of this side, and the same value is passed as width and
// height to the plain loops.
constexpr int32_t kSize = 512;

using Plain = std::function<PlaneSet(const PlaneSet&)>;

// One benchmark row. The setting text only names the row, while the slots are what the effect
// receives. The goal is in milliseconds per frame and is compared with the measured time.
struct Case {
    const char* effect;
    const char* setting;
    Slots slots;
    double goalMs;
    Plain plain;  // empty where the work is the filter library's
};

// Answers the effect's host queries with fixed values. Every gradient index gets the same grey
// ramp, there is no paper or bump, and the brush is the frame's size.
class GreyGradientHost : public EffectHost {
  public:
    Plane gradient(int16_t) override { return ramp_; }
    int32_t paperWidth() override { return 0; }
    int32_t paperHeight() override { return 0; }
    Plane bump() override { return Plane(); }
    int32_t brushWidth() override { return kSize; }
    int32_t brushHeight() override { return kSize; }

    // Written at x from 0 to 255 in rows 0 to 2, with each column holding its own x as grey, so
    // mapping through it gives each value back unchanged.
    static Plane ramp() {
        Plane g(255, 2);
        for (int32_t x = 0; x <= 255; ++x)
            g(x, 0) = g(x, 1) = g(x, 2) = static_cast<uint8_t>(x);
        return g;
    }

  private:
    Plane ramp_ = ramp();
};

// Built once, on first use, from a fixed seed, so every case and every run sees the same noise.
// All four channels are filled over as many bytes as the red channel holds.
const PlaneSet& sourceFrame() {
    static const PlaneSet frame = [] {
        PlaneSet s(kSize, kSize);
        std::mt19937 rng(2024);
        for (int c = 0; c < 4; ++c)
            for (size_t i = 0; i < s.r.size(); ++i)
                s.channel(c).data()[i] = uint8_t(rng());
        return s;
    }();
    return frame;
}

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Mean CPU milliseconds of one call over `times` calls; `times` must be above 0, since it divides.
double millisecondsOf(const std::function<void()>& work, int times) {
    const double start = threadCpuMs();
    for (int i = 0; i < times; ++i)
        work();
    return (threadCpuMs() - start) / times;
}

// The filter library is held to one thread so that the CPU time is one core's. The result planes
// are set from the source once, before the timed loop, and are not reset between iterations.
void runEffect(benchmark::State& state, const Case& c) {
    filterlib::setThreadCount(1);
    const PlaneSet& S = sourceFrame();
    PlaneSet D = S;
    GreyGradientHost host;
    EffectState effects;
    effects.host = &host;
    EffectFrame frame{S, D, kSize, kSize, 255};
    const EffectRunner& effect = effectTable().at(c.effect);

    int64_t frames = 0;
    const double start = threadCpuMs();
    for (auto _ : state) {
        effect(frame, c.slots, effects);
        benchmark::DoNotOptimize(D.r.data());
        benchmark::ClobberMemory();
        ++frames;
    }
    // The frame count is kept here rather than read from the state. For example, 400 frames in
    // 2000 ms of CPU give 5 ms per frame.
    const double ms = (threadCpuMs() - start) / static_cast<double>(frames);

    state.counters["ms_per_frame"] = ms;
    state.counters["goal_ms"] = c.goalMs;
    // A strict test: a time equal to the goal counts as missed.
    state.counters["within_goal"] = ms < c.goalMs ? 1 : 0;
    // The plain loop runs only after the timed loop, twice, outside the benchmark's timing. For
    // example, a plain time of 30 ms against 5 ms gives a speed_up of 6.
    if (c.plain) {
        const double plainMs = millisecondsOf([&] { benchmark::DoNotOptimize(c.plain(S)); }, 2);
        state.counters["plain_ms"] = plainMs;
        state.counters["speed_up"] = plainMs / ms;
    }
}

// Adapts a loop taking (source, width, height) into a Plain, passing the frame side for both
// sizes.
template <typename F>
Plain plainOf(F f) {
    return [f](const PlaneSet& S) { return f(S, kSize, kSize); };
}

std::vector<Case> cases() {
    using namespace test;
    const int32_t n = kSize;
    return {
        {"Color adjustment", "300 200 100", {300, 200, 100}, 15, {}},
        {"Color add", "40 -30 10", {40, -30, 10}, 15, {}},
        {"Value adjustment",
         "120 90 130 110",
         {120, 90, 130, 110},
         15,
         [](const PlaneSet& S) { return valueAdjustmentAsWritten(S, n, n, 120, 90, 130, 110); }},
        {"Threshold", "128", {128}, 15, {}},
        {"Saturation",
         "100",
         {100},
         15,
         [](const PlaneSet& S) { return saturationAsWritten(S, n, n, 100); }},
        {"Hue / Sat / Value", "40 150 300", {40, 150, 300}, 15, {}},
        {"Tint", "255 200 120", {255, 200, 120}, 15, {}},
        {"Map to gradient",
         "0",
         {0},
         15,
         [](const PlaneSet& S) {
             // Maps through the same ramp the host hands the effect, so both sides use one
             // gradient.
             return mapToGradientAsWritten(S, n, n, GreyGradientHost::ramp());
         }},
        {"Negative", "", {}, 15, plainOf(negativeAsWritten)},
        {"Invert value", "", {}, 15, plainOf(invertValueAsWritten)},
        {"Swap channels", "", {}, 15, plainOf(swapChannelsAsWritten)},
        {"Roll channels", "", {}, 15, plainOf(rollChannelsAsWritten)},
        {"8 bit ordered dither", "", {}, 15, plainOf(orderedDither8AsWritten)},
        {"8 bit random dither",
         "",
         {},
         15,
         [](const PlaneSet& S) {
             // Each call builds its own generator for the plain dither.
             UniformRandom rnd;
             return randomDither8AsWritten(S, n, n, rnd);
         }},
        {"1 bit ordered dither", "", {}, 15, plainOf(orderedDither1AsWritten)},
        {"1 bit random dither",
         "",
         {},
         15,
         [](const PlaneSet& S) {
             UniformRandom rnd;
             return randomDither1AsWritten(S, n, n, rnd);
         }},
        {"Power curve",
         "30",
         {30},
         15,
         [](const PlaneSet& S) { return powerCurveAsWritten(S, n, n, 30); }},
        {"Posterize", "64", {64}, 15, {}},
        {"Simple blur", "255", {255}, 15, {}},
        {"Gaussian blur", "32 255", {32, 255}, 15, {}},
        {"Gaussian blur", "64 255", {64, 255}, 30, {}},
        {"Light diffusion",
         "32 255",
         {32, 255},
         15,
         [](const PlaneSet& S) { return lightDiffusionAsWritten(S, n, n, 32, 255); }},
        {"Light diffusion",
         "64 200",
         {64, 200},
         30,
         [](const PlaneSet& S) { return lightDiffusionAsWritten(S, n, n, 64, 200); }},
        {"Motion blur", "0 64", {0, 64}, 15, {}},
        {"Motion blur", "90 64", {90, 64}, 15, {}},
        {"Motion blur", "45 64", {45, 64}, 15, {}},
        {"Zoom blur", "50 50 20 50", {50, 50, 20, 50}, 15, {}},
        {"Zoom blur", "50 50 20 100", {50, 50, 20, 100}, 40, {}},
        {"Zoom blur", "30 70 100 100", {30, 70, 100, 100}, 40, {}},
        {"Mystic vision",
         "50 50 20 50",
         {50, 50, 20, 50},
         15,
         [](const PlaneSet& S) { return mysticVisionAsWritten(S, n, n, 50, 50, 20, 50); }},
        {"Mystic vision",
         "50 50 20 100",
         {50, 50, 20, 100},
         40,
         [](const PlaneSet& S) { return mysticVisionAsWritten(S, n, n, 50, 50, 20, 100); }},
        {"Blur key", "", {}, 15, {}},
    };
}

// Registration runs during static initialisation, before main. Each lambda copies its Case,
// because the vector from cases() is a temporary and the copy keeps the plain function alive.
const bool registered = [] {
    for (const Case& c : cases()) {
        std::string name = std::string("Group1/") + c.effect;
        // Repeated effects are told apart by their setting, as in "Group1/Gaussian blur (32 255)".
        // Cases without settings, such as Negative, are named by effect alone.
        if (*c.setting) name += std::string(" (") + c.setting + ")";
        benchmark::RegisterBenchmark(name.c_str(), [c](benchmark::State& s) {
            runEffect(s, c);
        })->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
}  // namespace wex
