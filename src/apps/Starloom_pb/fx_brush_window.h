// "Create fx brush": turns a light-effect settings file into the host's
// custom brush. Picking a file, moving one of the five sliders or letting go
// of the size pad renders the effect at the brush size and sends it to the
// host as soon as it is drawn; "Create animated..." opens the animated brush
// window.
//
// The render runs off the window's thread, so the window goes on answering:
// while it runs the window shows the busy pointer and a "Cancel" button on
// the pad. Cancel, Esc, starting to drag a new size or closing the window
// stop it, and a new request replaces it; a render that is stopped or
// replaced sends nothing and leaves the pad as it was.
#pragma once

#include <QPointer>

#include "frame/plugin_window.h"
#include "fxbrush/fx_brush.h"
#include "halo/halocaster.h"
#include "halo/render_worker.h"

namespace wex {

class AnimatedBrushWindow;
class FileListBox;
class HProp;
class Label;
class kv_button;
class PictureBox;

class FxBrushWindow : public PluginWindow {
    Q_OBJECT
  public:
    FxBrushWindow(HostObject& host, Services& services);

    // The brush size S, which the animated brush window shares.
    int32_t brushSize() const { return S_; }
    // The still brush of the last render that succeeded.
    const PlaneSet& brush() const { return brush_; }
    // The selected file with its folder, S and the sliders, as the renderer
    // takes them.
    fxbrush::EffectSettings settings() const;

    void RenderBrush();
    void PutBrush();
    // Stops the render under way, if any.
    void cancelRender();
    bool rendering() const { return worker_.busy(); }

    PictureBox* pad() const { return pad_; }
    // "80 x 80" on the pad while a drag sets the size, hidden otherwise.
    Label* sizeReadout() const { return sizeReadout_; }
    FileListBox* fileList() const { return files_; }
    HProp* red() const { return red_; }
    HProp* green() const { return green_; }
    HProp* blue() const { return blue_; }
    HProp* noise() const { return noise_; }
    HProp* noiseType() const { return noiseType_; }
    kv_button* editorButton() const { return editor_; }
    kv_button* animatedButton() const { return animated_; }
    // On the pad while a render runs.
    kv_button* cancelButton() const { return cancel_; }
    // The animated brush window while it is open, else nullptr.
    AnimatedBrushWindow* animatedWindow() const;
    halo::Halocaster& caster() { return caster_; }
    halo::RenderWorker& worker() { return worker_; }

  protected:
    void onLoad() override;
    void onUnload() override;

  private:
    void sizeDrag(int button, double x, double y);
    void renderDone();
    void showRendering(bool on);
    void showEditor();
    void openAnimated();

    int32_t S_ = fxbrush::kStartSize;
    PlaneSet brush_;
    halo::Halocaster caster_;
    halo::RenderWorker worker_{caster_};
    PictureBox* pad_;
    Label* sizeReadout_;
    FileListBox* files_;
    HProp* red_;
    HProp* green_;
    HProp* blue_;
    HProp* noise_;
    HProp* noiseType_;
    kv_button* editor_;
    kv_button* animated_;
    kv_button* cancel_;
    QPointer<AnimatedBrushWindow> animatedWindow_;
};

// Start-up: hands the window to the host.
bool startStarloom(HostObject& host, Services& services);

}  // namespace wex
