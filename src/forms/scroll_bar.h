// A vertical or horizontal scroll bar.
//
// Change is raised when the value is committed: by the arrows, by a click on
// the track, by a program setting a different value, and on release after
// dragging the thumb moved it. Scroll is raised while the thumb is dragged.
// The properties report their changes with the Qt signals valueChanged and
// rangeChanged.
#pragma once

#include <QScrollBar>

#include "forms/control.h"

namespace wex {

class ScrollBar : public QScrollBar, public Control {
    Q_OBJECT
    Q_PROPERTY(int Min READ minimum WRITE setMinimum)
    Q_PROPERTY(int Max READ maximum WRITE setMaximum)
    Q_PROPERTY(int Value READ value WRITE setValue)
    Q_PROPERTY(int LargeChange READ pageStep WRITE setPageStep)
    Q_PROPERTY(int SmallChange READ singleStep WRITE setSingleStep)

  public:
    ScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);
    ControlKind kind() const override;

  signals:
    void Change();
    void Scroll();

  private:
    int valueAtPress_ = 0;
};

}  // namespace wex
