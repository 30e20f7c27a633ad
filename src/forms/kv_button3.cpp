/*
 * Paints the flat icon button from its face colour, its press and hover state and its picture;
 * setPicture only stores the image, repaints and notifies.
 */
#include "forms/kv_button3.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include "forms/colour.h"

namespace wex {

KV_Button3::KV_Button3(QWidget* parent) : BevelledButton(parent) {}

void KV_Button3::setPicture(const QImage& picture) {
    if (picture == picture_) return;
    picture_ = picture;
    update();
    emit pictureChanged(picture_);
}

void KV_Button3::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool sunken = isSunken();
    // The button is lifted only when the pointer is over it, it is enabled and it is not sunken;
    // at rest the face is flat and has no bevel.
    const bool raised = !sunken && isHovered() && isEnabled();
    QColor face = colourFromBgr(backColor());
    if (sunken)
        face = face.darker(115);
    else if (raised)
        face = face.lighter(110);
    painter.fillRect(rect(), face);
    if (sunken)
        paintBevel(painter, rect(), shadow(), highlight());
    else if (raised)
        paintBevel(painter, rect(), highlight(), shadow());
    if (!picture_.isNull()) {
        const QPixmap pixmap =
            QIcon(QPixmap::fromImage(picture_))
                .pixmap(picture_.size(), isEnabled() ? QIcon::Normal : QIcon::Disabled);
        // The picture keeps its own size and is centred; it sinks one pixel with the face when
        // pressed.
        QRect place(QPoint(), picture_.size());
        place.moveCenter(rect().center());
        if (sunken) place.translate(1, 1);
        painter.drawPixmap(place, pixmap);
    }
    if (hasFocus()) {
        painter.setPen(QPen(captionColourOn(backColor()), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(2, 2, -3, -3));
    }
}

}  // namespace wex
