/*
 * Holds the state the benchmark programs share. addRun adds each run's name to a list in
 * registration order and registers a timing loop with Google Benchmark. MedianReporter stores each
 * finished run's wall-clock time under that name. After every run is done, RatioReporter walks the
 * list and pairs each library run with the reference and opencv runs that share its entry/size
 * prefix. gaussWeights and valueTable build their tables on the first call and return the same
 * storage after that.
 */
#include "bench_common.h"

#include <cmath>

namespace wex::bench {

namespace {

// Registration order of the runs, for the table.
std::vector<std::string>& runOrder() {
    static std::vector<std::string> order;
    return order;
}

// Slowest the library may be, as a multiple of OpenCV's time, where OpenCV has
// the same operation.
const std::map<std::string, double>& targets() {
    // Targets are keyed by entry alone, so one target covers both frame sizes. It is compared with
    // library time over OpenCV time: 3.0 ms against 2.0 ms gives 1.50, which meets 1.5 and misses
    // 1.0.
    static const std::map<std::string, double> t = {
        {"ConvolveAlpha", 1.0}, {"xFastGaussPass1+2", 1.5}, {"SobelF", 1.5},
        {"FastMedian", 2.0},    {"FastHSVandRGB", 2.0},     {"GoodTransform_32", 2.0},
    };
    return t;
}

struct RunName {
    std::string group;  // entry/size
    std::string entry, size, impl;
};

// Cuts the name at its first two slashes, so "ConvolveAlpha/1024x1024/library" gives the group
// "ConvolveAlpha/1024x1024", the entry "ConvolveAlpha", the size "1024x1024" and the impl
// "library". Neither the entry nor the size may contain a slash.
RunName split(const std::string& name) {
    const size_t a = name.find('/');
    const size_t b = name.find('/', a + 1);
    return {name.substr(0, b), name.substr(0, a), name.substr(a + 1, b - a - 1),
            name.substr(b + 1)};
}

}  // namespace

void addRun(const std::string& entry, Frame& frame, const std::string& impl,
            std::function<void(Frame&)> body) {
    const std::string name = entry + "/" + frame.label() + "/" + impl;
    runOrder().push_back(name);
    // The closure holds frame by reference, so the frame must outlive the run; the frames live in
    // the static vector behind frames(). Times are wall-clock and kept in milliseconds, the unit
    // the table prints.
    benchmark::RegisterBenchmark(name.c_str(),
                                 [body, &frame](benchmark::State& state) {
                                     for (auto _ : state) {
                                         body(frame);
                                         benchmark::ClobberMemory();
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.3)
        ->UseRealTime();
}

// Holds only half of a symmetric table: 33 weights for offsets 0..32, with w[0] = 1 and falling
// towards zero at offset 32. gaussKernel mirrors it into 65 taps.
const std::vector<float>& gaussWeights() {
    static const std::vector<float> w = [] {
        const int half = 32, n = 64;
        std::vector<float> v(half + 1);
        for (int i = 0; i <= half; ++i)
            v[i] = static_cast<float>((1.0 + std::cos(0.0174 * (360.0 * i / n))) / 2.0);
        return v;
    }();
    return w;
}

// The vector is static, so the pointer stays valid. Both ends map to themselves and midtones rise:
// 128 gives round(255 * (128/255)^0.8) = 147.
const uint8_t* valueTable() {
    static const std::vector<uint8_t> t = [] {
        std::vector<uint8_t> v(256);
        for (int i = 0; i < 256; ++i)
            v[i] = static_cast<uint8_t>(std::lround(255.0 * std::pow(i / 255.0, 0.8)));
        return v;
    }();
    return t.data();
}

void MedianReporter::ReportRuns(const std::vector<Run>& runs) {
    // With repetitions the median stands for the run; without, the one time.
    for (const Run& r : runs) {
        if (r.error_occurred) continue;
        const std::string& name = r.run_name.function_name;
        // Other aggregates such as the mean are ignored, and each plain repetition overwrites the
        // one before it.
        if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
            medians_[name] = r.GetAdjustedRealTime();
        else if (r.run_type == Run::RT_Iteration)
            millis_[name] = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
}

double MedianReporter::time(const std::string& name) const {
    if (auto it = medians_.find(name); it != medians_.end()) return it->second;
    auto it = millis_.find(name);
    return it == millis_.end() ? NAN : it->second;
}

void RatioReporter::printRatios(std::FILE* out) const {
    std::fprintf(out, "\nFilter library on one thread (times in ms per call)\n");
    std::fprintf(out, "%-22s %-10s %10s %11s %9s | %-26s %9s %11s %s\n", "entry", "frame",
                 "library", "reference", "speed-up", "opencv", "opencv ms", "lib/opencv", "target");
    for (const std::string& name : runOrder()) {
        const RunName n = split(name);
        if (n.impl != "library") continue;
        const double lib = time(name);
        if (std::isnan(lib)) continue;  // filtered out of this run
        // The speed-up is reference time over library time, so 12 ms over 3 ms prints 4.0x. A
        // reference run that was filtered out shows "-" in both columns.
        const double refMs = time(n.group + "/reference");
        std::fprintf(out, "%-22s %-10s %10.3f", n.entry.c_str(), n.size.c_str(), lib);
        if (std::isnan(refMs))
            std::fprintf(out, " %11s %9s |", "-", "-");
        else
            std::fprintf(out, " %11.3f %8.1fx |", refMs, refMs / lib);
        bool first = true;
        for (const std::string& other : runOrder()) {
            const RunName o = split(other);
            // rfind at position 0 is a prefix test, and each matching OpenCV variant prints on a
            // line of its own.
            if (o.group != n.group || o.impl.rfind("opencv", 0) != 0) continue;
            const double cv = time(other);
            // Lines after the first get blank cells so that the OpenCV columns line up under the
            // first line.
            if (!first) std::fprintf(out, "%-22s %-10s %10s %11s %9s |", "", "", "", "", "");
            std::fprintf(out, " %-26s %9.3f %11.2f", o.impl.c_str(), cv, lib / cv);
            auto target = targets().find(n.entry);
            if (first && target != targets().end())
                std::fprintf(out, " <= %.1f %s", target->second,
                             lib / cv <= target->second ? "met" : "MISSED");
            std::fprintf(out, "\n");
            first = false;
        }
        if (first) std::fprintf(out, "\n");
    }
}

}  // namespace wex::bench
