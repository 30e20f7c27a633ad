// What the benchmark programs share: the usual console table, and each run's
// time per iteration kept by name, so that a program can print how its own
// code compares with the reference it measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace wex::bench {

class TimingReporter : public benchmark::ConsoleReporter {
  public:
    enum class Clock { Real, Cpu };
    explicit TimingReporter(Clock clock = Clock::Real) : clock_(clock) {}

    // Keeps a run's time and counters (the means when repeated), the time in
    // the run's own unit.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.aggregate_name.empty() || r.aggregate_name == "mean") {
                times_[r.run_name.str()] =
                    clock_ == Clock::Cpu ? r.GetAdjustedCPUTime() : r.GetAdjustedRealTime();
                for (const auto& [key, counter] : r.counters)
                    counters_[r.run_name.str() + "/" + key] = counter.value;
            }
        ConsoleReporter::ReportRuns(runs);
    }

    // A run's time by its full name; 0 when it did not run.
    double time(const std::string& name) const {
        const auto found = times_.find(name);
        return found == times_.end() ? 0.0 : found->second;
    }

    // A counter of a run by the run's full name and the counter's; 0 when
    // the run did not run.
    double counter(const std::string& name, const std::string& key) const {
        const auto found = counters_.find(name + "/" + key);
        return found == counters_.end() ? 0.0 : found->second;
    }

  private:
    Clock clock_;
    std::map<std::string, double> times_;
    std::map<std::string, double> counters_;
};

// Runs the registered benchmarks, then prints the program's comparison.
inline int runWithSummary(int argc, char** argv, TimingReporter::Clock clock,
                          const std::function<void(const TimingReporter&)>& summary) {
    benchmark::Initialize(&argc, argv);
    TimingReporter reporter(clock);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    summary(reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace wex::bench
