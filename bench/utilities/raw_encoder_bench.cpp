// The raw encoder on a 3840 x 2160 picture against a plain byte-by-byte loop
// in the same run, and the time to write the file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "timing_reporter.h"
#include "utilities/raw_encoder.h"
#include "utilities/safe_file.h"

namespace {

// One 3840 x 2160 frame: each channel plane holds 8,294,400 bytes, so an RGBA encoding is
// 33,177,600 bytes.
constexpr int32_t kW = 3840, kH = 2160;

const wex::PlaneSet& picture() {
    // Built once, on the first call, from a generator with a fixed seed, so every run and every
    // benchmark encodes the same bytes.
    static const wex::PlaneSet p = [] {
        wex::PlaneSet s(kW, kH);
        std::mt19937 rng(1);
        for (int c = 0; c < 4; ++c)
            for (size_t i = 0; i < s.r.size(); ++i)
                s.channel(c).data()[i] = uint8_t(rng());
        return s;
    }();
    return p;
}

// The layout written as a person first would: one byte at a time, the
// channel chosen per byte.
std::vector<uint8_t> plainEncode(const wex::PlaneSet& p, wex::RawChannels channels,
                                 wex::RawByteOrder order) {
    const int pixel = wex::rawBytesPerPixel(channels);
    // Sized from the layout's bytes per pixel; at 4 bytes that is 3840 * 2160 * 4 bytes.
    std::vector<uint8_t> out(size_t(kW) * kH * pixel);
    size_t k = 0;
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x)
            for (int b = 0; b < pixel; ++b) {
                int channel = 0;  // which of R, G, B, A this byte holds
                const bool big = order == wex::RawByteOrder::Big;
                // ARGB puts channel 3 in byte 0, then channels 2, 1, 0 in big order or 0, 1, 2 in
                // little order; the other layouts put channel 3 only in byte 3, after the same
                // three.
                if (channels == wex::RawChannels::ARGB)
                    channel = b == 0 ? 3 : (big ? 3 - b : b - 1);
                else
                    channel = b == 3 ? 3 : (big ? 2 - b : b);
                out[k++] = p.channel(channel)(x, y);
            }
    return out;
}

void Encoder(benchmark::State& state) {
    // The argument is the RawChannels value itself; printRatios names 0, 1 and 2 as RGB, RGBA and
    // ARGB.
    const auto channels = static_cast<wex::RawChannels>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            wex::encodeRaw(picture(), kW, kH, channels, wex::RawByteOrder::Big).data());
}

void PlainLoop(benchmark::State& state) {
    const auto channels = static_cast<wex::RawChannels>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(plainEncode(picture(), channels, wex::RawByteOrder::Big).data());
}

void WriteFile(benchmark::State& state) {
    // Encoded once before the loop, so each iteration times only the file's replacement.
    const auto bytes =
        wex::encodeRaw(picture(), kW, kH, wex::RawChannels::RGBA, wex::RawByteOrder::Little);
    const std::string path =
        (std::filesystem::temp_directory_path() / "wex-raw-bench.raw").string();
    for (auto _ : state)
        benchmark::DoNotOptimize(wex::replaceFileContent(path, bytes).size());
    // Runs after the last iteration, so the benchmark leaves no file behind.
    std::filesystem::remove(path);
}

BENCHMARK(Encoder)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainLoop)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteFile)->Unit(benchmark::kMillisecond);

void printRatios(const wex::bench::TimingReporter& t) {
    const char* names[] = {"RGB", "RGBA", "ARGB"};
    for (int i = 0; i < 3; ++i) {
        const double enc = t.time("Encoder/" + std::to_string(i));
        const double plain = t.time("PlainLoop/" + std::to_string(i));
        // Guarded so that a benchmark left out of the run prints nothing instead of dividing by
        // zero.
        if (enc > 0)
            std::printf("%s: encoder %.1f ms, plain loop %.1f ms, %.1fx faster (goal 3x)\n",
                        names[i], enc, plain, plain / enc);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return wex::bench::runWithSummary(argc, argv, wex::bench::TimingReporter::Clock::Cpu,
                                      printRatios);
}
