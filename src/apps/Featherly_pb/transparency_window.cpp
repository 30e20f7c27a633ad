#include "apps/Featherly_pb/transparency_window.h"

#include <algorithm>
#include <cmath>

#include "apps/Featherly_pb/draw_thumb.h"
#include "forms/controls.h"
#include "forms/hprop.h"
#include "forms/kv_button.h"
#include "forms/kv_button3.h"
#include "forms/picture_box.h"
#include "forms/scroll_bar.h"
#include "forms/services.h"
#include "frame/startup.h"
#include "pixels/rounding.h"

namespace wex {
namespace {

constexpr int32_t kMarkerColour = 0xFFFFFF;
constexpr int kMarkerReach = 6;  // the marker spans 2 × 6 + 1 pixels

// The pad's guide: a soft glow that fades from the middle to a dark rim, the
// way the default levels feather a brush, with a dotted crosshair through the
// middle and a thin frame. It stays darker than the white marker everywhere.
QImage padGuide(int width, int height) {
    QImage guide(width, height, QImage::Format_RGB32);
    const int midX = (width - 1) / 2;
    const int midY = (height - 1) / 2;
    const double reach = std::max(1, std::min(midX, midY));
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(guide.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double t = std::clamp(1.0 - std::hypot(x - midX, y - midY) / reach, 0.0, 1.0);
            int level = 40 + roundEven(112.0 * t * t);
            if ((x == midX || y == midY) && (x + y) % 2 == 0) level = 176;
            if (x == 0 || y == 0 || x == width - 1 || y == height - 1) level = 96;
            row[x] = qRgb(level, level, level);
        }
    }
    return guide;
}

// A side button's picture: a framed swatch of the level its bar then gives.
QImage levelSwatch(int level) {
    QImage swatch(27, 21, QImage::Format_RGB32);
    swatch.fill(qRgb(80, 80, 80));
    for (int y = 1; y < swatch.height() - 1; ++y) {
        auto* row = reinterpret_cast<QRgb*>(swatch.scanLine(y));
        std::fill(row + 1, row + swatch.width() - 1, qRgb(level, level, level));
    }
    return swatch;
}

ScrollBar* addLevelBar(Form& form, int x, int value) {
    auto* bar = form.add<ScrollBar>(Qt::Vertical);
    bar->setGeometry(x, 8, 19, 121);
    bar->setRange(0, 255);
    bar->setValue(value);
    return bar;
}

// The brush as the host has it now. With no brush (the host has said "No
// brush") or a call that fails, `brush` keeps all it had, its size included,
// so that the window goes on with the brush it showed.
bool fetchInto(HostObject& host, transparency::BrushStore& brush) {
    transparency::BrushStore fetched;
    if (!FetchBrush(host, fetched.W, fetched.H, fetched.working, fetched.backup)) return false;
    brush = std::move(fetched);
    return true;
}

}  // namespace

TransparencyWindow::TransparencyWindow(HostObject& host, Services& services,
                                       transparency::BrushStore brush)
    : PluginWindow(host, services, WindowBorder::FixedTool, 440, 192,
                   WindowPlacement::OwnerCentre) {
    store_.brush = std::move(brush);
    setCaption("Brush transparency");

    pad_ = add<PictureBox>();
    pad_->setGeometry(78, 8, 119, 119);
    pad_->setPicture(padGuide(119, 119));
    centreBar_ = addLevelBar(*this, 56, 0);
    edgeBar_ = addLevelBar(*this, 200, 255);
    centreBar_->setToolTip("Centre level");
    edgeBar_->setToolTip("Edge level");
    centreButtons_ = addSideButtons(centreBar_, 10, "Centre level");
    edgeButtons_ = addSideButtons(edgeBar_, 222, "Edge level");
    preview_ = add<PictureBox>();
    preview_->setGeometry(276, 8, 153, 117);
    preview_->setBackColor(0x000000);

    add<Label>("Softness", QRect(10, 138, 64, 15), Label::Right);
    // The value is left at the slider's own start, 0: no softening until the
    // user asks for it.
    softness_ = add<HProp>();
    softness_->setGeometry(78, 136, 119, 19);
    softness_->setMin(0);
    softness_->setMax(8);

    apply_ = add<kv_button>("Apply to brush", QRect(4, 168, 111, 19));
    get_ = add<kv_button>("Get current brush", QRect(166, 168, 111, 19));
    restore_ = add<kv_button>("Restore brush", QRect(326, 168, 111, 19));
    wallpaper_ = add<ImageBox>();
    wallpaper_->hide();

    connect(pad_, &Canvas::MouseMove, this,
            [this](int button, int, double x, double y) { moveCentre(button, x, y); });
    connect(pad_, &Canvas::Paint, this, [this] { paintPad(); });
    for (ScrollBar* bar : {centreBar_, edgeBar_}) {
        connect(bar, &ScrollBar::Change, this, [this] { recompute(); });
        connect(bar, &ScrollBar::Scroll, this, [this] { recompute(); });
    }
    connect(softness_, &HProp::Change, this, [this] { recompute(); });
    connect(softness_, &HProp::Scroll, this, [this] { recompute(); });
    connect(apply_, &kv_button::Click, this, [this] { applyToBrush(); });
    connect(get_, &kv_button::Click, this, [this] { getCurrentBrush(); });
    connect(restore_, &kv_button::Click, this, [this] { restoreBrush(); });
}

std::array<KV_Button3*, 3> TransparencyWindow::addSideButtons(ScrollBar* bar, int x,
                                                              const QString& level) {
    // Named after the grey each swatch shows, as the bar shows its level.
    static constexpr std::array<const char*, 3> kShades{"white", "grey", "black"};
    std::array<KV_Button3*, 3> buttons{};
    for (size_t i = 0; i < buttons.size(); ++i) {
        const int value = kSideButtonValues[i];
        buttons[i] = add<KV_Button3>();
        buttons[i]->setGeometry(x, 8 + 41 * static_cast<int>(i), 43, 37);
        buttons[i]->setPicture(levelSwatch(255 - value));
        buttons[i]->setToolTip(level + ": " + kShades[i]);
        // The bar's own Change event recomputes, and only when the value moves.
        connect(buttons[i], &KV_Button3::Click, bar, [bar, value] { bar->setValue(value); });
    }
    return buttons;
}

void TransparencyWindow::onLoad() {
    runGuarded(services(), [this] { PrefsCallback(*this); });
    // Nothing uses the wallpaper yet, so a host that cannot name it or a file
    // that cannot be read leaves the image empty and the window working.
    try {
        wallpaper_->setPicture(QImage(host().Wex_WallpaperFilename()));
    } catch (const HostError&) {
    }
    paintPad();
    recompute();
}

void TransparencyWindow::moveCentre(int button, double x, double y) {
    if (button == 0) return;
    const double width = pad_->scaleWidth();
    const double height = pad_->scaleHeight();
    store_.fx =
        static_cast<float>(double{static_cast<float>(1.0 / width)} * std::clamp(x, 0.0, width));
    store_.fy =
        static_cast<float>(double{static_cast<float>(1.0 / height)} * std::clamp(y, 0.0, height));
    paintPad();
    pad_->Refresh();
    recompute();
}

void TransparencyWindow::paintPad() {
    pad_->clear();
    const double px = pad_->scaleWidth() * double{store_.fx};
    const double py = pad_->scaleHeight() * double{store_.fy};
    pad_->filledBox(px - kMarkerReach, py - kMarkerReach, px + kMarkerReach, py + kMarkerReach,
                    kMarkerColour);
}

void TransparencyWindow::recompute() {
    store_.LC = 255 - centreBar_->value();
    store_.LE = 255 - edgeBar_->value();
    store_.S = softness_->value();
    transparency::DoTransparency(store_);
    preview_->image() = DrawThumb(store_.brush, preview_->scaleWidth(), preview_->scaleHeight());
    preview_->imageChanged();
    preview_->Refresh();
}

bool TransparencyWindow::hostBrushDiffers() {
    // Both sizes are asked whatever the first answer.
    const int32_t width = host().Wex_GetBrushWidth();
    const int32_t height = host().Wex_GetBrushHeight();
    return width != store_.brush.W || height != store_.brush.H;
}

void TransparencyWindow::applyToBrush() {
    runGuarded(services(), [this] {
        const PlaneSet& working = store_.brush.working;
        // A brush of another size cannot take the alpha alone: it is made
        // again at the fetched size, with the fetched colours.
        if (hostBrushDiffers()) {
            host().Wex_CreateEmptyBrush(store_.brush.W, store_.brush.H);
            host().Wex_SetBrushRBuffer(working.r);
            host().Wex_SetBrushGBuffer(working.g);
            host().Wex_SetBrushBBuffer(working.b);
        }
        host().Wex_SetBrushABuffer(working.a);
    });
}

void TransparencyWindow::getCurrentBrush() {
    runGuarded(services(), [this] { fetchInto(host(), store_.brush); });
    recompute();
}

void TransparencyWindow::restoreBrush() {
    runGuarded(services(), [this] {
        const PlaneSet& backup = store_.brush.backup;
        if (hostBrushDiffers()) host().Wex_CreateEmptyBrush(store_.brush.W, store_.brush.H);
        host().Wex_SetBrushRBuffer(backup.r);
        host().Wex_SetBrushGBuffer(backup.g);
        host().Wex_SetBrushBBuffer(backup.b);
        host().Wex_SetBrushABuffer(backup.a);
    });
}

bool startFeatherly(HostObject& host, Services& services) {
    transparency::BrushStore brush;
    brush.W = host.Wex_GetBrushWidth();
    brush.H = host.Wex_GetBrushHeight();
    if (brush.W == 0) {
        host.Wex_MessageBox("No brush");
        return false;
    }
    // The brush can go between the two questions; then there is nothing to show.
    if (!fetchInto(host, brush)) return false;
    auto* window = new TransparencyWindow(host, services, std::move(brush));
    window->setAttribute(Qt::WA_DeleteOnClose);
    handOver(host, *window, "Featherly", window);
    return true;
}

}  // namespace wex
