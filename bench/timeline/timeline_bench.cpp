// The preview of one slider move: the frame processing of a 512 x 512 frame
// with "Color adjustment" and ShowThumb on the 151 x 111 preview canvas,
// against the same work written as plain per-pixel loops, measured in the
// same run; also the painters alone and a strip of 30 thumbnails. Prints
// the speed-ups. Then the render run over 30 frames of 256 x 256 (without
// the painting of windows, the host an in-process model) against the
// per-frame processing alone, and the share of the run that is its own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "effects/process_frame.h"
#include "host/model/host_model.h"
#include "plain_painters.h"
#include "timeline/painters.h"
#include "timeline/render_run.h"
#include "timing_reporter.h"

namespace {

using namespace wex;

constexpr int32_t kSide = 512;
constexpr int32_t kFrames = 30;
const Slots kSliders = {300, 200, 120, 0, 0, 0};
const std::string kEntry = "    Color adjustment";

FrameStore makeStore(int32_t side = kSide) {
    std::mt19937 random(11);
    FrameStore s;
    s.BrushWidth = s.BrushHeight = side;
    s.BrushPlanes = s.ResultPlanes = PlaneSet(side, side);
    s.SourceFrames = s.DestFrames = FrameStackSet(side, side, kFrames - 1);
    for (int c = 0; c < 4; ++c) {
        FrameStack& f = s.SourceFrames.channel(c);
        for (size_t i = 0; i < f.size(); ++i)
            f.data()[i] = static_cast<uint8_t>(random());
    }
    s.FrameCount = kFrames;
    s.CurrentFrame = 7;
    return s;
}

FrameStore& store() {
    static FrameStore s = makeStore();
    return s;
}

// What the preview does with a frame, loop by loop: copy the source frame
// in, copy it again as the result, run the effect, paint.
void plainPreview(FrameStore& s, EffectState& state, testing::PlainPicture& canvas) {
    const int32_t W = s.BrushWidth, H = s.BrushHeight;
    for (int c = 0; c < 4; ++c)
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                s.BrushPlanes.channel(c)(x, y) = s.SourceFrames.channel(c)(x, y, s.CurrentFrame);
    for (int c = 0; c < 4; ++c)
        for (int32_t y = 0; y <= H; ++y)
            for (int32_t x = 0; x <= W; ++x)
                s.ResultPlanes.channel(c)(x, y) = s.BrushPlanes.channel(c)(x, y);
    EffectFrame frame{s.BrushPlanes, s.ResultPlanes, W, H, s.KeyBypass};
    effectTable().at(kEntry.substr(4))(frame, kSliders, state);
    testing::plainShowThumb(canvas, s.ResultPlanes, s.BrushPlanes.a, W, H);
}

struct Canvas {
    std::vector<uint32_t> pixels;
    PixelView view;
    Canvas(int32_t w, int32_t h) : pixels(static_cast<size_t>(w) * h), view{nullptr, w, h, w} {
        view.pixels = pixels.data();
    }
};

void BM_Preview(benchmark::State& state) {
    FrameStore& s = store();
    EffectState effects;
    Canvas canvas(151, 111);
    for (auto _ : state) {
        ProccessFrame(s, effects, kEntry, kSliders, {});
        ShowThumb(canvas.view, s.ResultPlanes, s.BrushPlanes.a, s.BrushWidth, s.BrushHeight);
        benchmark::DoNotOptimize(canvas.pixels.data());
    }
}

void BM_PreviewPlain(benchmark::State& state) {
    FrameStore& s = store();
    EffectState effects;
    testing::PlainPicture canvas(151, 111);
    for (auto _ : state) {
        plainPreview(s, effects, canvas);
        benchmark::DoNotOptimize(canvas.pixels.data());
    }
}

void paintPreviews(benchmark::State& state, const FrameStore& s) {
    Canvas canvas(151, 111);
    for (auto _ : state) {
        ShowThumb(canvas.view, s.ResultPlanes, s.BrushPlanes.a, s.BrushWidth, s.BrushHeight);
        benchmark::DoNotOptimize(canvas.pixels.data());
    }
}

void BM_ShowThumb(benchmark::State& state) {
    paintPreviews(state, store());
}

void BM_ShowThumbPlain(benchmark::State& state) {
    const FrameStore& s = store();
    testing::PlainPicture canvas(151, 111);
    for (auto _ : state) {
        testing::plainShowThumb(canvas, s.ResultPlanes, s.BrushPlanes.a, s.BrushWidth,
                                s.BrushHeight);
        benchmark::DoNotOptimize(canvas.pixels.data());
    }
}

// A strip as wide as the window's at design size shows 15 of the 30 frames.
void BM_Strip(benchmark::State& state) {
    const FrameStore& s = store();
    Canvas strip(554, 37);
    for (auto _ : state) {
        DrawThumbStrip(strip.view, s.SourceFrames, s.BrushWidth, s.BrushHeight, s.FrameCount);
        benchmark::DoNotOptimize(strip.pixels.data());
    }
}

void BM_StripPlain(benchmark::State& state) {
    const FrameStore& s = store();
    testing::PlainPicture strip(554, 37);
    for (auto _ : state) {
        testing::plainDrawThumbStrip(strip, s.SourceFrames, s.BrushWidth, s.BrushHeight,
                                     s.FrameCount);
        benchmark::DoNotOptimize(strip.pixels.data());
    }
}

// The render run's store: 30 frames of 256 x 256.
FrameStore& renderStore() {
    static FrameStore s = makeStore(256);
    return s;
}

// The preview of a render run's frame, as the run's end paints it.
void BM_ShowThumbOfRenderFrame(benchmark::State& state) {
    paintPreviews(state, renderStore());
}

// A host that takes the hand-off's frames as the calls pass them (by
// reference) without storing them: what is left of a run against it is the
// run's own work, without the host's.
class FrameTakingHost : public host::HostModel {
  public:
    void Wex_CreateNewAnBr(int32_t lastFrame) override { lastFrame_ = lastFrame; }
    void Wex_SeAnimtBrush_R(const FrameStack& f) override { take(f); }
    void Wex_SeAnimtBrush_G(const FrameStack& f) override { take(f); }
    void Wex_SeAnimtBrush_B(const FrameStack& f) override { take(f); }
    void Wex_SeAnimtBrush_A(const FrameStack& f) override { take(f); }
    int32_t taken() const { return taken_; }

  private:
    void take(const FrameStack& f) {
        if (f.fBound() != lastFrame_) throw std::logic_error("frames of another count");
        ++taken_;
    }
    int32_t lastFrame_ = -1;
    int32_t taken_ = 0;
};

// The whole run as the progress window drives it, minus what only a window
// does: the preview painted into memory, the bar drawn into memory, events
// never pending, the hand-off to an in-process host: the host model, which
// stores the frames as the stand-in host does, or one that only takes them.
template <typename Host>
class RenderRunFixture {
  public:
    explicit RenderRunFixture(FrameStore& s)
        : s_(s),
          preview_(151, 111),
          progress_(312, 119),
          bar_(timeline::makeBarTables(std::vector<uint32_t>(kBarSize, 0xFFC81E64u),
                                       std::vector<uint32_t>(kBarSize, 0xFFC0C0C0u),
                                       std::vector<uint8_t>(kBarSize, 255))) {
        model_.setBrush(PlaneSet(s.BrushWidth, s.BrushHeight));
        for (int k = 0; k < 3; ++k)
            sliders_[k] = {static_cast<int32_t>(kSliders[k]), 0, 512};
        keys_.FillArray(sliders_, s.FrameCount);
        hooks_.setLabel = [this](const std::string& text) { label_ = text; };
        hooks_.letEventsRun = [] { return true; };
        hooks_.setCaption = [this](const std::string& text) { caption_ = text; };
        hooks_.showThumb = [this] {
            ShowThumb(preview_.view, s_.ResultPlanes, s_.BrushPlanes.a, s_.BrushWidth,
                      s_.BrushHeight);
        };
        hooks_.displayBar = [this](float f) { timeline::DisplayBar(f, bar_, progress_.view); };
        hooks_.paintInterval = timeline::kPaintInterval;
        hooks_.repaintStrips = [] {};
    }

    // One run; false when it handed nothing over.
    bool run() {
        const bool handedOver = timeline::DoRender(model_, s_, effects_, keys_.FrameSlotValues,
                                                   {kEntry, sliders_, false},
                                                   hooks_) == timeline::RenderEnd::HandedOver;
        benchmark::DoNotOptimize(preview_.pixels.data());
        return handedOver;
    }

  private:
    static constexpr size_t kBarSize = timeline::kBarWidth * timeline::kBarHeight;
    FrameStore& s_;
    Host model_;
    EffectState effects_;
    Canvas preview_, progress_;
    timeline::BarTables bar_;
    timeline::SlotSliders sliders_{};
    timeline::KeyStore keys_;
    std::string label_, caption_;
    timeline::RenderHooks hooks_;
};

// The per-frame work alone: the frame processing of every frame.
void processFramesAlone(FrameStore& s, EffectState& effects) {
    for (int32_t f = 0; f < s.FrameCount; ++f) {
        s.CurrentFrame = f;
        ProccessFrame(s, effects, kEntry, kSliders, {});
    }
    benchmark::DoNotOptimize(s.ResultPlanes.r.data());
}

void BM_RenderRun(benchmark::State& state) {
    RenderRunFixture<host::HostModel> run(renderStore());
    for (auto _ : state)
        if (!run.run()) state.SkipWithError("the run handed nothing over");
}

void BM_RenderFramesAlone(benchmark::State& state) {
    EffectState effects;
    for (auto _ : state)
        processFramesAlone(renderStore(), effects);
}

// The run's own work. Each iteration times one run against the host that
// only takes the frames and one pass of the frames alone, back to back and
// in turns, so that the machine's changes of speed from moment to moment
// fall on both alike. The iteration time is the run's; the counters are the
// frames' mean time and the median over the iterations of the share of the
// run beyond the frames' processing.
void BM_RenderRunOwnWork(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    using Ms = std::chrono::duration<double, std::milli>;
    RenderRunFixture<FrameTakingHost> run(renderStore());
    EffectState effects;
    std::vector<double> shares;
    double aloneTotal = 0;
    for (auto _ : state) {
        const bool runFirst = shares.size() % 2 == 0;
        double runMs = 0, aloneMs = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const auto start = Clock::now();
            if ((turn == 0) == runFirst) {
                if (!run.run()) state.SkipWithError("the run handed nothing over");
                runMs = Ms(Clock::now() - start).count();
            } else {
                processFramesAlone(renderStore(), effects);
                aloneMs = Ms(Clock::now() - start).count();
            }
        }
        state.SetIterationTime(runMs / 1000.0);
        aloneTotal += aloneMs;
        shares.push_back((runMs - aloneMs) / runMs);
    }
    if (shares.empty()) return;
    const auto middle = shares.begin() + static_cast<ptrdiff_t>(shares.size() / 2);
    std::nth_element(shares.begin(), middle, shares.end());
    state.counters["alone_ms"] = aloneTotal / static_cast<double>(shares.size());
    state.counters["own_pct"] = 100.0 * *middle;
}

BENCHMARK(BM_RenderRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderRunOwnWork)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFramesAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowThumbOfRenderFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Preview)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowThumb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowThumbPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Strip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StripPlain)->Unit(benchmark::kMillisecond);

void printRatios(const wex::bench::TimingReporter& t) {
    for (const std::string name : {"Preview", "ShowThumb", "Strip"}) {
        const double fast = t.time("BM_" + name);
        const double plain = t.time("BM_" + name + "Plain");
        if (fast == 0 || plain == 0) continue;
        std::printf("%s: %.3f ms, plain loops %.3f ms, %.1fx faster\n", name.c_str(), fast, plain,
                    plain / fast);
    }

    const double run = t.time("BM_RenderRun");
    const double alone = t.time("BM_RenderFramesAlone");
    if (run > 0 && alone > 0)
        std::printf("RenderRun: %.3f ms, frames alone %.3f ms, the rest %.1f %% of the run\n", run,
                    alone, 100.0 * (run - alone) / run);
    const std::string own = "BM_RenderRunOwnWork/manual_time";
    if (t.time(own) > 0)
        std::printf(
            "RenderRunOwnWork: %.3f ms, frames alone %.3f ms in turn with it, the rest "
            "%.1f %% of the run (median of the pairs; goal under 20 %%)\n",
            t.time(own), t.counter(own, "alone_ms"), t.counter(own, "own_pct"));
}

}  // namespace

int main(int argc, char** argv) {
    return wex::bench::runWithSummary(argc, argv, wex::bench::TimingReporter::Clock::Real,
                                      printRatios);
}
