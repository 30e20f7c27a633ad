#include "forms/kv_button.h"

#include <QPainter>

namespace wex {

kv_button::kv_button(QWidget* parent) : BevelledButton(parent) {}

kv_button::kv_button(const QString& caption, const QRect& place, QWidget* parent)
    : BevelledButton(parent), caption_(caption) {
    setGeometry(place);
}

void kv_button::setCaption(const QString& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    update();
    emit captionChanged(caption);
}

void kv_button::setTag(const QString& tag) {
    if (tag == tag_) return;
    tag_ = tag;
    emit tagChanged(tag);
}

void kv_button::setBorderless(bool borderless) {
    if (borderless == borderless_) return;
    borderless_ = borderless;
    update();
    emit borderlessChanged(borderless);
}

QSize kv_button::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    return {metrics.horizontalAdvance(caption_) + 16, metrics.height() + 6};
}

void kv_button::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool sunken = isSunken();
    paintFace(painter, rect(), backColor(), gradient(), sunken);
    if (!borderless_) {
        if (sunken)
            paintBevel(painter, rect(), shadow(), highlight());
        else
            paintBevel(painter, rect(), highlight(), shadow());
    }
    QColor text = captionColourOn(backColor());
    if (!isEnabled()) text.setAlpha(110);
    painter.setPen(text);
    // A toggle that is on is framed in its caption's colour: a theme may give
    // the bevel's light and dark one colour and the face no gradient, and the
    // sunken look alone would then not tell on from off.
    if (isToggle() && isOn()) painter.drawRect(rect().adjusted(2, 2, -3, -3));
    // The caption sinks with the face, as a pressed key does.
    const QRect captionRect = sunken ? rect().translated(1, 1) : rect();
    painter.drawText(captionRect, Qt::AlignCenter | Qt::TextSingleLine, caption_);
    if (hasFocus()) {
        painter.setPen(QPen(text, 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(3, 3, -4, -4));
    }
}

}  // namespace wex
