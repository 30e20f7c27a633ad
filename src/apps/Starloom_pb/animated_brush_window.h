// "Create animated brush": renders the effect chosen in the main window once
// per frame, with the renderer's animation on, and hands the frames to the
// host as a new animated brush. The file, the brush size and the five tuning
// values are the main window's at the moment "Begin" is pressed.
//
// The frames render one after another off the window's thread, each shown
// as it arrives, with the frame under way beside the button, which reads
// "Cancel" while the run lasts. Cancel, Esc or closing the window stop the
// run: nothing is sent and the preview shows again what it showed before.
#pragma once

#include <QImage>
#include <optional>

#include "forms/form.h"
#include "fxbrush/fx_brush.h"
#include "halo/halocaster.h"
#include "halo/render_worker.h"
#include "pixels/pixels.h"

namespace wex {

class FxBrushWindow;
class HProp;
class kv_button;
class Label;
class PictureBox;
class TextBox;

class AnimatedBrushWindow : public Form {
    Q_OBJECT
  public:
    // A tool window owned by `owner`; it deletes itself when closed.
    explicit AnimatedBrushWindow(FxBrushWindow& owner);

    // Shows the window, centred on its owner when it opens; an open window
    // is only brought to the front.
    void open();
    // Starts a run of frames, in place of one under way.
    void Begin();
    // Stops the run under way, if any.
    void cancelRun();
    bool running() const { return run_.has_value(); }

    // The frames of the last "Begin" that rendered them all, bounds (S, S, m).
    const FrameStackSet& frames() const { return frames_; }

    PictureBox* preview() const { return preview_; }
    HProp* noiseSpeed() const { return noiseSpeed_; }
    HProp* streakSpeed() const { return streakSpeed_; }
    TextBox* frameCount() const { return frameCount_; }
    kv_button* beginButton() const { return begin_; }
    // "Frame f of n" while a run lasts.
    Label* progress() const { return progress_; }
    halo::Halocaster& caster() { return caster_; }
    halo::RenderWorker& worker() { return worker_; }

  protected:
    void onLoad() override;
    void onUnload() override;

  private:
    // What one "Begin" renders, and its frames so far.
    struct Run {
        fxbrush::EffectSettings settings;
        float noiseSpeed = 0;
        float streakSpeed = 0;
        int32_t lastFrame = 0;
        FrameStackSet frames;
        QImage previewBefore;
    };

    void renderFrame(int32_t f);
    void renderDone();
    void endRun();
    void sendFrames(int32_t size, int32_t lastFrame);

    FxBrushWindow& owner_;
    halo::Halocaster caster_;
    halo::RenderWorker worker_{caster_};
    std::optional<Run> run_;
    FrameStackSet frames_;
    PictureBox* preview_;
    HProp* noiseSpeed_;
    HProp* streakSpeed_;
    TextBox* frameCount_;
    kv_button* begin_;
    Label* progress_;
};

}  // namespace wex
