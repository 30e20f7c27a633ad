#include "apps/Starloom_pb/fx_brush_window.h"

#include <QShortcut>
#include <QSignalBlocker>

#include "apps/Starloom_pb/animated_brush_window.h"
#include "apps/Starloom_pb/render_preview.h"
#include "forms/controls.h"
#include "forms/file_list_box.h"
#include "forms/hprop.h"
#include "forms/kv_button.h"
#include "forms/picture_box.h"
#include "forms/services.h"
#include "frame/startup.h"
#include "halo/halo_editor.h"

namespace wex {
namespace {

constexpr int32_t kBlack = 0x000000;
// The window sets no drawing colour for the size circle; light grey shows
// on the black pad without looking like part of a brush.
constexpr int32_t kSizeCircleColour = 0xC0C0C0;

HProp* addSlider(Form& form, const char* caption, int y, int max, int value) {
    form.add<Label>(caption, QRect(8, y + 1, 58, 15), Label::Right);
    auto* slider = form.add<HProp>();
    slider->setGeometry(72, y, 219, 17);
    slider->setMin(0);
    slider->setMax(max);
    slider->setValue(value);
    return slider;
}

}  // namespace

FxBrushWindow::FxBrushWindow(HostObject& host, Services& services)
    : PluginWindow(host, services, WindowBorder::FixedTool, 300, 288,
                   WindowPlacement::ScreenCentre) {
    setCaption("Create fx brush");
    pad_ = add<PictureBox>();
    pad_->setGeometry(8, 8, 131, 131);
    pad_->setBackColor(kBlack);
    pad_->setForeColor(kSizeCircleColour);
    pad_->setToolTip("Click and drag here to change size");
    sizeReadout_ = addTo<Label>(pad_, QString(), QRect(2, 2, 127, 15), Label::Left);
    sizeReadout_->setTransparent(true);
    sizeReadout_->setForeColor(kSizeCircleColour);
    sizeReadout_->hide();
    files_ = add<FileListBox>();
    files_->setGeometry(140, 8, 153, 128);
    files_->setPattern("*.lfs");
    red_ = addSlider(*this, "Red", 150, 400, 200);
    green_ = addSlider(*this, "Green", 170, 400, 200);
    blue_ = addSlider(*this, "Blue", 190, 400, 200);
    noise_ = addSlider(*this, "Noise", 210, 200, 0);
    noiseType_ = addSlider(*this, "Noise type", 230, 4, 0);
    editor_ = add<kv_button>("Editor...", QRect(10, 260, 111, 21));
    animated_ = add<kv_button>("Create animated...", QRect(180, 260, 111, 21));
    // Over the bottom of the pad, which shows the brush that stays when a
    // render is stopped.
    cancel_ = addTo<kv_button>(pad_, "Cancel", QRect(25, 104, 81, 21));
    cancel_->hide();

    // The editor opens on the folder the list shows even before a render.
    caster_.settingsFolder = files_->path().toStdString();
    caster_.DoneDoRender = [this] { renderDone(); };
    halo::installEditor(caster_, this);

    connect(files_, &ListBox::Click, this, [this] { RenderBrush(); });
    for (HProp* slider : {red_, green_, blue_, noise_, noiseType_})
        connect(slider, &HProp::Change, this, [this] { RenderBrush(); });
    connect(pad_, &Canvas::MouseMove, this,
            [this](int button, int, double x, double y) { sizeDrag(button, x, y); });
    connect(pad_, &Canvas::MouseUp, this, [this] {
        sizeReadout_->hide();
        RenderBrush();
    });
    connect(editor_, &kv_button::Click, this, [this] { showEditor(); });
    connect(animated_, &kv_button::Click, this, [this] { openAnimated(); });
    connect(cancel_, &kv_button::Click, this, [this] { cancelRender(); });
    // Within this window only: the other window of the program has its own.
    auto* escape = new QShortcut(Qt::Key_Escape, this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { cancelRender(); });
}

fxbrush::EffectSettings FxBrushWindow::settings() const {
    fxbrush::EffectSettings s;
    s.folder = files_->path().toStdString();
    s.file = files_->fileName().toStdString();
    s.size = S_;
    s.red = static_cast<int16_t>(red_->value());
    s.green = static_cast<int16_t>(green_->value());
    s.blue = static_cast<int16_t>(blue_->value());
    s.noiseAmount = static_cast<int16_t>(noise_->value());
    s.noiseType = static_cast<uint8_t>(noiseType_->value());
    return s;
}

void FxBrushWindow::onLoad() {
    runGuarded(services(), [this] { PrefsCallback(*this); });
    // Selecting the first file renders it, as a click would; an empty list
    // selects nothing, and nothing renders until the user picks a file.
    files_->setListIndex(0);
}

void FxBrushWindow::onUnload() {
    cancelRender();
    // The animated brush window belongs to this one and goes with it.
    if (animatedWindow_) animatedWindow_->unload();
}

void FxBrushWindow::sizeDrag(int button, double x, double y) {
    if (button == 0) return;
    // Letting go renders the new size; a render of the old one would only
    // wipe the circle off the pad when it lands.
    cancelRender();
    const float cx = static_cast<float>(pad_->scaleWidth()) / 2;
    const float cy = static_cast<float>(pad_->scaleHeight()) / 2;
    S_ = fxbrush::sizeForDrag(
        fxbrush::Distance(static_cast<float>(x), static_cast<float>(y), cx, cy));
    pad_->clear();
    pad_->circle(cx, cy, S_ / 2.0, pad_->foreColor());
    sizeReadout_->setCaption(QString("%1 x %1").arg(S_));
    sizeReadout_->show();
}

void FxBrushWindow::RenderBrush() {
    const fxbrush::EffectSettings s = settings();
    if (s.file.empty()) return;
    fxbrush::setStill(caster_, s);
    worker_.start();
    showRendering(true);
}

void FxBrushWindow::cancelRender() {
    // Idle, the window already shows no Cancel button and the normal pointer.
    if (!rendering()) return;
    worker_.cancel();
    showRendering(false);
}

void FxBrushWindow::showRendering(bool on) {
    cancel_->setVisible(on);
    if (on)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void FxBrushWindow::renderDone() {
    showRendering(false);
    pad_->clear();
    // A file that cannot be rendered must not become a black brush.
    if (!caster_.lastError().empty()) {
        services().messageBox(QString::fromStdString(caster_.lastError()));
        return;
    }
    const halo::RgbPlanes& result = caster_.RenderResult();
    brush_ = fxbrush::brushFromResult(result, S_);
    paintRender(*pad_, result, S_);
    runGuarded(services(), [this] { PutBrush(); });
}

void FxBrushWindow::PutBrush() {
    // Making a brush may reset the host's brush mode and steps; they are put
    // back afterwards. A host that cannot tell them gets an empty mode and 0.
    QString mode;
    int32_t steps = 0;
    try {
        mode = host().Wex_GetBrushMode();
        steps = host().Wex_GetBrushSteps();
    } catch (const HostError&) {
    }
    host().Wex_CreateEmptyBrush(S_, S_);
    host().Wex_SetBrushRBuffer(brush_.r);
    host().Wex_SetBrushGBuffer(brush_.g);
    host().Wex_SetBrushBBuffer(brush_.b);
    host().Wex_SetBrushABuffer(brush_.a);
    host().Wex_ActivateCustomBrush();
    try {
        host().Wex_Refresh_BrushDisplays();
    } catch (const HostError&) {
    }
    try {
        host().Wex_SetBrushMode(mode);
        host().Wex_SetBrushSteps(steps);
    } catch (const HostError&) {
    }
}

void FxBrushWindow::showEditor() {
    caster_.ShowEditor();
    // The editor may have saved new files: list them, keeping the selection
    // without rendering it again.
    const QSignalBlocker quiet(files_);
    const QString selected = files_->fileName();
    files_->Refresh();
    const QList<QListWidgetItem*> same = files_->findItems(selected, Qt::MatchExactly);
    if (!selected.isEmpty() && !same.isEmpty()) files_->setCurrentItem(same.first());
}

AnimatedBrushWindow* FxBrushWindow::animatedWindow() const {
    return animatedWindow_;
}

void FxBrushWindow::openAnimated() {
    if (!animatedWindow_) animatedWindow_ = new AnimatedBrushWindow(*this);
    animatedWindow_->open();
}

bool startStarloom(HostObject& host, Services& services) {
    auto* window = new FxBrushWindow(host, services);
    window->setAttribute(Qt::WA_DeleteOnClose);
    handOver(host, *window, "Starloom", window);
    return true;
}

}  // namespace wex
