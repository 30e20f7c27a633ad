/*
 * Turns the caster's public properties into a render request and runs one render from the settings
 * file, with every failure kept as text instead of thrown. Render() builds a job from the current
 * properties, runs it with no stop token and passes the outcome to deliver(), which stores the
 * picture and error and then raises DoneDoRender. job() copies the file name, path and request, so
 * a job run on another thread is not affected by later property changes.
 */
#include "halo/halocaster.h"

#include "halo/lfs.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace wex::halo {
namespace {

// Limits the channel to 0..400 and divides by 200: 200 gives 1.0, 400 gives 2.0, and -5 gives 0.
float gainOf(int16_t channel) {
    return static_cast<float>(std::clamp<int16_t>(channel, 0, 400)) / 200;
}

// A non-finite speed freezes motion at 0 cycles; frame 30 at speed 10 gives 30 x 10 / 300 = 1
// cycle.
double cyclesOf(int16_t frame, float speed) {
    return std::isfinite(speed) ? frame * static_cast<double>(speed) / kFramesPerCycle : 0.0;
}

bool sizeAllowed(int32_t side) {
    return side >= 1 && side <= kMaxRenderSize;
}

}  // namespace

std::filesystem::path Halocaster::settingsPath() const {
    return settingsFolder.empty() ? std::filesystem::path(SettingsFile)
                                  : settingsFolder / SettingsFile;
}

RenderRequest Halocaster::request() const {
    RenderRequest r;
    r.width = RenderWidth;
    r.height = RenderHeight;
    r.red = gainOf(Red);
    r.green = gainOf(Green);
    r.blue = gainOf(Blue);
    // Noise is set only when switched on with a nonzero type; a type past the last kind is held to
    // kNoiseKinds - 1.
    if (NoiseOn && NoiseType > 0)
        r.noise = static_cast<NoiseKind>(std::min<int>(NoiseType, kNoiseKinds - 1));
    // 0..200 maps to 0..2, so 150 gives 1.5.
    r.noiseAmount = static_cast<float>(std::clamp<int16_t>(NoiseAmount, 0, 200)) / 100;
    if (Animate) {
        r.noiseCycles = cyclesOf(FrameIndex, NoiseSpeed);
        r.streakCycles = cyclesOf(FrameIndex, StreakSpeed);
    }
    return r;
}

RenderJob Halocaster::job() const {
    RenderJob job;
    job.file_ = SettingsFile;
    job.path_ = settingsPath();
    job.request_ = request();
    return job;
}

std::optional<RenderOutcome> RenderJob::run(std::stop_token stop) const {
    if (stop.stop_requested()) return std::nullopt;
    const RenderRequest& r = request_;
    RenderOutcome out;
    // The size is checked before the file is read; this early return leaves the result empty.
    if (!sizeAllowed(r.width) || !sizeAllowed(r.height)) {
        out.error = "the render size " + std::to_string(r.width) + " x " +
                    std::to_string(r.height) + " is outside 1 to " + std::to_string(kMaxRenderSize);
        return out;
    }
    try {
        // An empty file name gives an error without touching the disk.
        const LfsResult loaded = file_.empty()
                                     ? LfsResult{std::nullopt, "no settings file is selected"}
                                     : loadLfs(path_);
        if (loaded.effect) {
            out.result = renderLight(*loaded.effect, r, std::move(stop));
            return out;
        }
        out.error = loaded.error;
    } catch (const RenderCancelled&) {
        return std::nullopt;
    } catch (const WorkRefused& e) {
        out.error = file_ + ": " + e.what();
    } catch (const std::exception& e) {
        out.error = std::string("the render failed: ") + e.what();
    }
    // Every failure after the size check ends here with blank planes of the requested size.
    out.result = {Plane(r.width, r.height), Plane(r.width, r.height), Plane(r.width, r.height)};
    return out;
}

void Halocaster::Render() {
    // Without a stop the job always has an outcome.
    deliver(*job().run());
}

void Halocaster::deliver(RenderOutcome outcome) {
    result_ = std::move(outcome.result);
    lastError_ = std::move(outcome.error);
    if (DoneDoRender) DoneDoRender();
}

void Halocaster::ShowEditor() {
    if (editor) editor(*this);
}

}  // namespace wex::halo
