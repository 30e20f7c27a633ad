// What the light-effect benchmarks share: the budgets the brush windows need
// (a 256 x 256 still in 20 ms, a 30-frame animated brush of 120 x 120 in
// 0.5 s), this thread's CPU time to hold them against, and the sample
// effects to run.
#pragma once

#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <string>

namespace wex::bench {

inline constexpr double kStillBudget = 0.020;
inline constexpr double kAnimationBudget = 0.5;

// CPU time of this thread: the budgets are for one core, and a shared
// machine stretches wall-clock time with other people's work.
inline double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// budget_ratio = budget / the CPU time of one iteration since `start`, so
// any value below 1 is a miss; a render error skips the run instead.
inline void reportBudget(benchmark::State& state, double budget, const std::string& renderError,
                         double start) {
    if (!renderError.empty()) state.SkipWithError(renderError.c_str());
    state.counters["budget_ratio"] =
        budget * static_cast<double>(state.iterations()) / (threadSeconds() - start);
}

// Calls add(file name, name without extension) for every light-effect file
// in `folder`.
template <class Add>
void forEachSample(const std::string& folder, Add add) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".lfs") continue;
        add(entry.path().filename().string(), entry.path().stem().string());
    }
}

}  // namespace wex::bench
