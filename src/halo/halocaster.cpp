#include "halo/halocaster.h"

#include "halo/lfs.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace wex::halo {
namespace {

float gainOf(int16_t channel) {
    return static_cast<float>(std::clamp<int16_t>(channel, 0, 400)) / 200;
}

double cyclesOf(int16_t frame, float speed) {
    return std::isfinite(speed) ? frame * static_cast<double>(speed) / kFramesPerCycle : 0.0;
}

bool sizeAllowed(int16_t side) {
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
    if (NoiseOn && NoiseType > 0)
        r.noise = static_cast<NoiseKind>(std::min<int>(NoiseType, kNoiseKinds - 1));
    r.noiseAmount = static_cast<float>(std::clamp<int16_t>(NoiseAmount, 0, 200)) / 100;
    if (Animate) {
        r.noiseCycles = cyclesOf(FrameIndex, NoiseSpeed);
        r.streakCycles = cyclesOf(FrameIndex, StreakSpeed);
    }
    return r;
}

void Halocaster::Render() {
    lastError_.clear();
    result_ = {};
    if (!sizeAllowed(RenderWidth) || !sizeAllowed(RenderHeight)) {
        lastError_ = "the render size " + std::to_string(RenderWidth) + " x " +
                     std::to_string(RenderHeight) + " is outside 1 to " +
                     std::to_string(kMaxRenderSize);
        return finish();
    }
    const RenderRequest r = request();
    try {
        const LfsResult loaded = SettingsFile.empty()
                                     ? LfsResult{std::nullopt, "no settings file is selected"}
                                     : loadLfs(settingsPath());
        if (loaded.effect) {
            result_ = renderLight(*loaded.effect, r);
            return finish();
        }
        lastError_ = loaded.error;
    } catch (const WorkRefused& e) {
        lastError_ = SettingsFile + ": " + e.what();
    } catch (const std::exception& e) {
        lastError_ = std::string("the render failed: ") + e.what();
    }
    result_ = {Plane(r.width, r.height), Plane(r.width, r.height), Plane(r.width, r.height)};
    finish();
}

void Halocaster::ShowEditor() {
    if (editor) editor(*this);
}

void Halocaster::finish() {
    if (DoneDoRender) DoneDoRender();
}

}  // namespace wex::halo
