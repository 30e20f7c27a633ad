// "Create animated brush": renders the effect chosen in the main window once
// per frame, with the renderer's animation on, and hands the frames to the
// host as a new animated brush. The file, the brush size and the five tuning
// values are the main window's at the moment "Begin" is pressed.
#pragma once

#include "forms/form.h"
#include "halo/halocaster.h"
#include "pixels/pixels.h"

namespace wex {

class FxBrushWindow;
class HProp;
class kv_button;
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
    void Begin();

    // The frames of the last "Begin", bounds (S, S, m).
    const FrameStackSet& frames() const { return frames_; }

    PictureBox* preview() const { return preview_; }
    HProp* noiseSpeed() const { return noiseSpeed_; }
    HProp* streakSpeed() const { return streakSpeed_; }
    TextBox* frameCount() const { return frameCount_; }
    kv_button* beginButton() const { return begin_; }
    halo::Halocaster& caster() { return caster_; }

  protected:
    void onLoad() override;

  private:
    bool renderFrames(int32_t lastFrame);
    void sendFrames(int32_t lastFrame);
    void renderDone();

    FxBrushWindow& owner_;
    halo::Halocaster caster_;
    FrameStackSet frames_;
    int32_t size_ = 0;
    PictureBox* preview_;
    HProp* noiseSpeed_;
    HProp* streakSpeed_;
    TextBox* frameCount_;
    kv_button* begin_;
};

}  // namespace wex
