/*
 * Builds the render run's progress window. It is fixed, captionless and 312 x 119, with a centred
 * label, a Stop button, three separator lines and a disabled 100 ms one-shot timer. Two hidden
 * picture boxes hold the bar's fill texture and its mask. showModal spins a nested event loop
 * until hideEvent emits hidden. Stop unloads the window, and onUnload sets the stop flag and halts
 * the timer. captureBar must run before DisplayBar, because it samples the fill, the mask and the
 * window under the bar into the tables that DisplayBar draws from.
 */
#include "apps/Cadenza_pb/progress_window.h"

#include <QEventLoop>
#include <QPainter>
#include <QPainterPath>
#include <cstdlib>

#include "forms/canvas_view.h"
#include "forms/controls.h"
#include "forms/kv_button.h"
#include "forms/picture_box.h"
#include "forms/timer.h"
#include "frame/plugin_window.h"

namespace wex {
namespace {

using timeline::kBarHeight;
using timeline::kBarWidth;

// A warm texture running from red on the left to pink on the right, with a
// soft sheen along the top.
QImage barFill() {
    QImage image(kBarWidth, kBarHeight, QImage::Format_RGB32);
    for (int y = 0; y < kBarHeight; ++y)
        for (int x = 0; x < kBarWidth; ++x) {
            // 0 in the first column and 1 in the last, so the bar's green and blue rise from left
            // to right.
            const double across = static_cast<double>(x) / (kBarWidth - 1);
            // 1 on row 6, falling by 1/18 for each row away from it. Row 0 gives about 0.67, so
            // red there is 190 + 40 = 230, against 250 on row 6.
            const double sheen = 1.0 - std::abs(y - 6) / 18.0;
            const int r = static_cast<int>(190 + 60 * sheen);
            const int g = static_cast<int>((40 + 90 * across) * (0.7 + 0.3 * sheen));
            const int b = static_cast<int>((60 + 120 * across) * (0.7 + 0.3 * sheen));
            image.setPixel(x, y, qRgb(r, g, b));
        }
    return image;
}

// White where the bar shows: rows 1 to 17, inset 5 pixels from each side,
// with round anti-aliased ends; black elsewhere.
QImage barMask() {
    QImage image(kBarWidth, kBarHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath bar;
    // Covers columns 5 to kBarWidth - 5 and rows 1 to 18. The radius of 8.5 is half the height, so
    // each end is a full half-circle.
    bar.addRoundedRect(QRectF(5, 1, kBarWidth - 10, 17), 8.5, 8.5);
    p.fillPath(bar, Qt::white);
    return image;
}

SeparatorLine* addSeparator(Form& form, int y, int32_t colour) {
    auto* line = form.add<SeparatorLine>();
    line->setBorderColor(colour);
    line->setEnds(QLine(0, y, 312, y));
    return line;
}

}  // namespace

ProgressWindow::ProgressWindow(QWidget* owner) : Form(owner) {
    // Fixed size, no caption, 312 x 119; the separators below span this whole width.
    applyWindowConvention(*this, WindowBorder::FixedNoCaption, 312, 119);
    setBackColor(0xC0C0C0);
    label_ = add<Label>();
    label_->setTextAlignment(Label::Centre);
    label_->setGeometry(4, 60, 305, 17);
    stop_ = add<kv_button>("Stop", QRect(118, 98, 81, 17));
    fill_ = add<PictureBox>();
    fill_->setGeometry(0, 0, kBarWidth, kBarHeight);
    fill_->setPicture(barFill());
    fill_->hide();
    mask_ = add<PictureBox>();
    mask_->setGeometry(0, 0, kBarWidth, kBarHeight);
    mask_->setPicture(barMask());
    mask_->hide();
    addSeparator(*this, 0, 0xE0E0E0);
    addSeparator(*this, 92, 0x505050);
    addSeparator(*this, 94, 0xE0E0E0);
    timer_ = add<OneShotTimer>();
    timer_->setInterval(100);
    timer_->setEnabled(false);
    // Stop unloads the form, and onUnload raises stopRequested_.
    connect(stop_, &kv_button::Click, this, &Form::unload);
}

void ProgressWindow::showModal(const QWidget& owner) {
    // Cleared only here, so a Stop stays seen until the next run is shown.
    stopRequested_ = false;
    label_->setCaption(QString());  // not the last run's frame
    setWindowModality(Qt::ApplicationModal);
    centreWindow(*this, owner.frameGeometry());
    showInFront(*this);
    // If showing failed, nothing would hide the window and end the loop, so the call returns at
    // once.
    if (!isVisible()) return;
    QEventLoop loop;
    // hideEvent emits hidden, which quits this loop; showModal then returns to its caller.
    connect(this, &ProgressWindow::hidden, &loop, &QEventLoop::quit);
    loop.exec();
}

void ProgressWindow::onUnload() {
    stopRequested_ = true;
    timer_->setEnabled(false);
}

void ProgressWindow::hideEvent(QHideEvent* event) {
    Form::hideEvent(event);
    emit hidden();
}

void ProgressWindow::captureBar() {
    // All three tables are flat and row-major: pixel (x, y) sits at y × kBarWidth + x.
    const size_t n = static_cast<size_t>(kBarWidth) * kBarHeight;
    std::vector<uint32_t> fillPixels(n), backdrop(n);
    std::vector<uint8_t> maskReds(n);
    const QImage& fill = fill_->image();
    const QImage& mask = mask_->image();
    const QImage& window = canvas()->image();
    for (int y = 0; y < kBarHeight; ++y)
        for (int x = 0; x < kBarWidth; ++x) {
            const size_t i = static_cast<size_t>(y) * kBarWidth + static_cast<size_t>(x);
            fillPixels[i] = fill.pixel(x, y);
            const QPoint under(x + timeline::kBarLeft, y + timeline::kBarTop);
            // The backdrop is the window pixel under the bar, offset by kBarLeft and kBarTop. A
            // point outside the canvas counts as opaque black.
            backdrop[i] = window.valid(under) ? window.pixel(under) : 0xFF000000u;
            // Only the red channel is kept; the mask is pure black and white with grey edges, so
            // red carries the whole weight (255 where the bar shows).
            maskReds[i] = static_cast<uint8_t>(qRed(mask.pixel(x, y)));
        }
    bar_ = timeline::makeBarTables(std::move(fillPixels), std::move(backdrop), std::move(maskReds));
}

void ProgressWindow::DisplayBar(float fraction) {
    // Draws straight into the canvas image, then reports the change so the canvas repaints.
    timeline::DisplayBar(fraction, bar_, viewOf(*canvas()));
    canvas()->imageChanged();
}

}  // namespace wex
