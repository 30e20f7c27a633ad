#include "apps/Starloom_pb/animated_brush_window.h"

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

void addLabel(Form& form, const char* caption, int y) {
    form.add<Label>(caption, QRect(112, y, 68, 15), Label::Right);
}

HProp* addSpeedSlider(Form& form, const char* caption, int y) {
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

    caster_.DoneDoRender = [this] { renderDone(); };
    connect(begin_, &kv_button::Click, this, [this] { Begin(); });
}

void AnimatedBrushWindow::open() {
    if (!isVisible()) centreWindow(*this, owner_.frameGeometry());
    showInFront(*this);
}

void AnimatedBrushWindow::onLoad() {
    runGuarded(owner_.services(), [this] { owner_.PrefsCallback(*this); });
}

void AnimatedBrushWindow::Begin() {
    const int32_t lastFrame = fxbrush::lastFrameIndex(frameCount_->text().toStdString());
    bool rendered = false;
    runGuarded(owner_.services(), [&] {
        size_ = owner_.brushSize();
        frames_ = FrameStackSet(size_, size_, lastFrame);
        rendered = renderFrames(lastFrame);
    });
    if (rendered) sendFrames(lastFrame);
}

bool AnimatedBrushWindow::renderFrames(int32_t lastFrame) {
    const fxbrush::EffectSettings settings = owner_.settings();
    const auto noiseSpeed = static_cast<float>(noiseSpeed_->value());
    const auto streakSpeed = static_cast<float>(streakSpeed_->value());
    for (int32_t f = 0; f <= lastFrame; ++f) {
        fxbrush::setFrame(caster_, settings, noiseSpeed, streakSpeed, static_cast<int16_t>(f));
        caster_.Render();
        // A frame that cannot be rendered would leave a black gap in the
        // brush: say why and send nothing.
        if (!caster_.lastError().empty()) {
            owner_.services().messageBox(QString::fromStdString(caster_.lastError()));
            return false;
        }
    }
    return true;
}

void AnimatedBrushWindow::sendFrames(int32_t lastFrame) {
    HostObject& host = owner_.host();
    try {
        host.Wex_CreateEmptyBrush(size_, size_);
        host.Wex_ActivateCustomBrush();
        host.Wex_CreateNewAnBr(lastFrame);
        sendAnimBrushChannels(host, frames_);
    } catch (const std::exception&) {
        owner_.services().messageBox(
            "This feature is not be available in this version of Wexfield");
        return;
    }
    try {
        host.Wex_Refresh_BrushDisplays();
    } catch (const HostError&) {
    }
}

void AnimatedBrushWindow::renderDone() {
    preview_->clear();
    if (!caster_.lastError().empty()) return;  // Begin says why
    const halo::RgbPlanes& result = caster_.RenderResult();
    paintRender(*preview_, result, size_);
    // Each frame shows as it arrives, though no events run until the last.
    preview_->Refresh();
    fxbrush::storeFrame(result, size_, caster_.FrameIndex, frames_);
}

}  // namespace wex
