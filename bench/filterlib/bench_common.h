// What the filter-library benchmark programs share: registering a run, the
// inputs several runs use, and the reporter that prints the ratio table.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench_frames.h"

namespace wex::bench {

// Registers body(frame) as the benchmark "entry/size/impl": impl is "library",
// "reference" or "opencv..." (several OpenCV variants may be given, each
// "opencv <what>").
void addRun(const std::string& entry, Frame& frame, const std::string& impl,
            std::function<void(Frame&)> body);

// The sharpening kernel, in reading order, divisor 1.
inline constexpr float kSharpen[9] = {0, -1, 0, -1, 5, -1, 0, -1, 0};

// The blur weights of radius 32 the effects make: a raised cosine over 64 taps.
const std::vector<float>& gaussWeights();

// A value-adjustment table (gamma about 0.8).
const uint8_t* valueTable();

// The warp every transform run does: shift, scale percent, angle degrees.
struct Warp {
    float tx, ty, scale, angle;
};
inline constexpr Warp kWarp = {12.5f, -7.25f, 90.0f, 30.0f};

#ifdef WEX_BENCH_OPENCV
void registerOpenCvComparisons();
#endif

// Console output as usual, and each run's wall-clock time kept by its
// registered name: the median of the repetitions where there are several, as
// one slow repetition on a shared machine must not move the figure.
class MedianReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override;
    // The run's time in its own unit; NaN when it did not run.
    double time(const std::string& name) const;

  private:
    std::map<std::string, double> millis_;   // by run name: the last repetition
    std::map<std::string, double> medians_;  // by run name, with repetitions
};

class RatioReporter : public MedianReporter {
  public:
    // One line per entry and frame: library, reference and OpenCV times, the
    // library's speed-up over the reference, and its time over OpenCV's against
    // the target where there is one.
    void printRatios(std::FILE* out) const;
};

}  // namespace wex::bench
