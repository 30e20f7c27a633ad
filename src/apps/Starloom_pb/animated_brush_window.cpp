/*
 * A child window of FxBrushWindow that renders the owner's effect into a run of frames and sends
 * them to the host as an animated brush. Begin captures the owner's settings, both slider speeds,
 * the last frame index, an empty frame stack and the current preview image into run_, then renders
 * frame 0. Each renderDone paints the finished frame, stores it and starts the next frame until
 * the last one, then sends the stack to the host. The button while running, Escape, or unloading
 * cancels a run, which restores the preview and clears run_. While run_ holds a value, a run is in
 * progress.
 */
#include "apps/Starloom_pb/animated_brush_window.h"

#include <QShortcut>

#include "apps/Starloom_pb/fx_brush_window.h"
#include "apps/Starloom_pb/render_preview.h"
#include "forms/controls.h"
#include "forms/hprop.h"
#include "forms/kv_button.h"
#include "forms/picture_box.h"
#include "forms/services.h"
#include "frame/plugin_window.h"
#include "frame/startup.h"
#include "fxbrush/fx_brush.h"

namespace wex {
namespace {

// The window gives the speeds only their start; 0..100 reaches from still
// to ten cycles of motion over the 30 frames a brush starts with.
constexpr int kSpeedMax = 100;
constexpr int kSpeedStart = 10;

// Captions are right-aligned in a 68-pixel column starting at x 112.
void addLabel(Form& form, const char* caption, int y) {
    form.add<Label>(caption, QRect(112, y, 68, 15), Label::Right);
}

HProp* addSpeedSlider(Form& form, const char* caption, int y) {
    // The caption sits 1 pixel lower than its slider.
    addLabel(form, caption, y + 1);
    auto* slider = form.add<HProp>();
    slider->setGeometry(186, y, 125, 17);
    slider->setMin(0);
    slider->setMax(kSpeedMax);
    slider->setValue(kSpeedStart);
    return slider;
}

}  // namespace

AnimatedBrushWindow::AnimatedBrushWindow(FxBrushWindow& owner) : Form(&owner), owner_(owner) {
    applyWindowConvention(*this, WindowBorder::FixedTool, 324, 118);
    setAttribute(Qt::WA_DeleteOnClose);
    setCaption("Create animated brush");
    preview_ = add<PictureBox>();
    preview_->setGeometry(8, 8, 99, 99);
    preview_->setBackColor(0x000000);
    noiseSpeed_ = addSpeedSlider(*this, "Noise speed", 10);
    streakSpeed_ = addSpeedSlider(*this, "Streak speed", 30);
    addLabel(*this, "Frame count", 57);
    frameCount_ = add<TextBox>();
    frameCount_->setGeometry(186, 54, 77, 21);
    frameCount_->setText("30");
    begin_ = add<kv_button>("Begin", QRect(204, 86, 111, 21));
    progress_ = add<Label>(QString(), QRect(112, 89, 88, 15), Label::Right);
    progress_->hide();

    // The caster calls back here whenever a frame finishes rendering.
    caster_.DoneDoRender = [this] { renderDone(); };
    // The same button starts a run or, while one is running, cancels it.
    connect(begin_, &kv_button::Click, this, [this] { running() ? cancelRun() : Begin(); });
    // Within this window only: the other window of the program has its own.
    auto* escape = new QShortcut(Qt::Key_Escape, this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { cancelRun(); });
}

void AnimatedBrushWindow::open() {
    // The window is centred on the owner only when it is not yet shown; a visible window keeps its
    // place.
    if (!isVisible()) centreWindow(*this, owner_.frameGeometry());
    showInFront(*this);
}

void AnimatedBrushWindow::onLoad() {
    runGuarded(owner_.services(), [this] { owner_.PrefsCallback(*this); });
}

void AnimatedBrushWindow::onUnload() {
    cancelRun();
}

void AnimatedBrushWindow::Begin() {
    // Any earlier run is cancelled first, which restores its preview. If the lambda fails, run_
    // stays empty and the function returns early.
    cancelRun();
    const int32_t lastFrame = fxbrush::lastFrameIndex(frameCount_->text().toStdString());
    runGuarded(owner_.services(), [&] {
        const fxbrush::EffectSettings settings = owner_.settings();
        run_ = Run{settings,
                   static_cast<float>(noiseSpeed_->value()),
                   static_cast<float>(streakSpeed_->value()),
                   lastFrame,
                   FrameStackSet(settings.size, settings.size, lastFrame),
                   preview_->image()};
    });
    if (!run_) return;
    begin_->setCaption("Cancel");
    progress_->show();
    setCursor(Qt::BusyCursor);
    renderFrame(0);
}

void AnimatedBrushWindow::renderFrame(int32_t f) {
    fxbrush::setFrame(caster_, run_->settings, run_->noiseSpeed, run_->streakSpeed,
                      static_cast<int16_t>(f));
    // Progress is shown 1-based: with f 0 and lastFrame 29 the label reads "Frame 1 of 30".
    progress_->setCaption(QString("Frame %1 of %2").arg(f + 1).arg(run_->lastFrame + 1));
    worker_.start();
}

void AnimatedBrushWindow::cancelRun() {
    // The worker is cancelled even when no run is in progress.
    worker_.cancel();
    if (!run_) return;
    preview_->image() = run_->previewBefore;
    preview_->imageChanged();
    endRun();
}

void AnimatedBrushWindow::endRun() {
    run_.reset();
    begin_->setCaption("Begin");
    progress_->hide();
    unsetCursor();
}

void AnimatedBrushWindow::renderDone() {
    if (!run_) return;
    preview_->clear();
    // A frame that cannot be rendered would leave a black gap in the brush:
    // say why and send nothing.
    if (!caster_.lastError().empty()) {
        endRun();
        owner_.services().messageBox(QString::fromStdString(caster_.lastError()));
        return;
    }
    const halo::RgbPlanes& result = caster_.RenderResult();
    const int32_t size = run_->settings.size;
    paintRender(*preview_, result, size);
    // The stored frame index comes from the caster, not from a counter kept here.
    const int32_t f = caster_.FrameIndex;
    if (!runGuarded(owner_.services(),
                    [&] { fxbrush::storeFrame(result, size, f, run_->frames); })) {
        endRun();
        return;
    }
    // Each finished frame starts the next until lastFrame has been stored.
    if (f < run_->lastFrame) return renderFrame(f + 1);
    // The frames are moved out before endRun resets run_.
    frames_ = std::move(run_->frames);
    const int32_t lastFrame = run_->lastFrame;
    endRun();
    sendFrames(size, lastFrame);
}

void AnimatedBrushWindow::sendFrames(int32_t size, int32_t lastFrame) {
    HostObject& host = owner_.host();
    // Any failure in these four calls shows the message and sends nothing more. CreateNewAnBr gets
    // the last frame index, so 30 frames pass 29.
    try {
        host.Wex_CreateEmptyBrush(size, size);
        host.Wex_ActivateCustomBrush();
        host.Wex_CreateNewAnBr(lastFrame);
        sendAnimBrushChannels(host, frames_);
    } catch (const std::exception&) {
        owner_.services().messageBox(
            "This feature is not be available in this version of Wexfield");
        return;
    }
    // A HostError from the refresh is ignored, because the brush has already been sent.
    try {
        host.Wex_Refresh_BrushDisplays();
    } catch (const HostError&) {
    }
}

}  // namespace wex
