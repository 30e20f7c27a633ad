// Halocaster: the light-effects renderer control that Starloom_pb drives.
//
// The program sets the public properties, calls Render(), and takes the
// picture from RenderResult() in its DoneDoRender handler. Every Render()
// re-reads the settings file, so an edit saved from the editor shows in the
// next render.
//
// RenderResult() holds three Planes R, G, B with bounds (RenderWidth,
// RenderHeight), values 0..255. Read as one flat run, pixel i of the result is
// r.data()[i], g.data()[i], b.data()[i]: rows are RenderWidth + 1 pixels
// apart, the last column and row are black. A caller walking pixel numbers
// i = 0, 1, ... with a column that wraps after x = RenderWidth therefore lays
// the rows out without shear.
//
// A render that fails (a file that is missing, unreadable or refused, or a
// size outside 1..kMaxRenderSize) leaves a black result of the requested
// size, or an empty one when the size itself was refused, and lastError()
// says why. DoneDoRender is raised once for every Render(), failed or not,
// before Render() returns.
//
// A render can also run elsewhere: job() takes what the properties ask for
// at that moment, the job runs on any thread (and can be stopped there), and
// deliver() hands its outcome back to the caster, which then raises
// DoneDoRender as after Render(). render_worker.h does this on a thread of
// its own for windows that must not wait.
#pragma once

#include "halo/render.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

namespace wex::halo {

inline constexpr int16_t kMaxRenderSize = 4096;

// Animation time runs in cycles: frame f is at f x speed / kFramesPerCycle
// cycles, so at the speed 10 of the animation window 30 frames make exactly
// one cycle. Every motion (turning, twinkling, the noise's drift) repeats
// after a whole cycle, so a brush of n frames loops seamlessly whenever
// n x speed is a whole multiple of kFramesPerCycle.
inline constexpr double kFramesPerCycle = 300;

// What one render gave: the picture and why it is black or empty, or an
// empty error after a good render.
struct RenderOutcome {
    RgbPlanes result;
    std::string error;
};

// One render as the caster's properties asked for it, independent of the
// caster from then on.
class RenderJob {
  public:
    // Reads the settings file and renders; nothing when `stop` is requested
    // before the picture is complete.
    std::optional<RenderOutcome> run(std::stop_token stop = {}) const;

  private:
    friend class Halocaster;
    std::string file_;
    std::filesystem::path path_;
    RenderRequest request_;
};

class Halocaster {
  public:
    // The settings file's name, looked up in settingsFolder (or the current
    // folder when that is empty).
    std::string SettingsFile;
    int16_t RenderWidth = 0;
    int16_t RenderHeight = 0;
    int16_t Red = 200;  // 0..400 per channel; 200 renders colours as designed
    int16_t Green = 200;
    int16_t Blue = 200;
    int16_t NoiseAmount = 0;  // 0..200: 100 is a full texture, 200 an exaggerated one
    uint8_t NoiseType = 0;    // 0..4, a NoiseKind (render.h); 0 is none
    bool NoiseOn = false;
    int16_t FrameIndex = 0;
    bool Animate = false;
    float NoiseSpeed = 0;   // noise drift per frame, in 1/kFramesPerCycle cycles
    float StreakSpeed = 0;  // turning and twinkling per frame, likewise

    // Raised when a render is complete; RenderResult() then holds it.
    std::function<void()> DoneDoRender;

    // Opens the settings editor on SettingsFile. The window side installs it
    // (halo_editor.h); without one, ShowEditor() does nothing.
    std::function<void(Halocaster&)> editor;

    std::filesystem::path settingsFolder;

    void Render();
    void ShowEditor();

    // The render the properties stand for now, to run apart from the caster.
    RenderJob job() const;
    // Takes a job's outcome as the last render's and raises DoneDoRender.
    void deliver(RenderOutcome outcome);

    const RgbPlanes& RenderResult() const { return result_; }

    // Why the last render drew nothing, or an empty text after a good render.
    const std::string& lastError() const { return lastError_; }

    // Where SettingsFile is read from.
    std::filesystem::path settingsPath() const;

    // The render request the properties stand for (values out of their
    // ranges are limited to them).
    RenderRequest request() const;

  private:
    RgbPlanes result_;
    std::string lastError_;
};

}  // namespace wex::halo
