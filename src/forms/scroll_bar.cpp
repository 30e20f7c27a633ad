/*
 * Derives Change and Scroll from QScrollBar's signals, and uses the value at thumb press to tell a
 * drag that moved apart from one that did not.
 */
#include "forms/scroll_bar.h"

namespace wex {

ScrollBar::ScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {
    connect(this, &QScrollBar::valueChanged, this, [this] {
        if (isSliderDown())
            emit Scroll();
        else
            emit Change();
    });
    connect(this, &QScrollBar::sliderPressed, this, [this] { valueAtPress_ = value(); });
    connect(this, &QScrollBar::sliderReleased, this, [this] {
        // A drag that ends where it began raises no Change.
        if (value() != valueAtPress_) emit Change();
    });
}

ControlKind ScrollBar::kind() const {
    return orientation() == Qt::Vertical ? ControlKind::VScrollBar : ControlKind::HScrollBar;
}

}  // namespace wex
