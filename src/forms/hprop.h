// The maker's horizontal value slider.
//
// The value is a whole number within Min..Max (0..100 unless set). Two
// events tell its changes apart: Scroll while the user drags it, Change when
// a value is committed: on release after a drag that moved it, on each key
// or wheel step, and whenever a program sets a different value or a new
// range moves it.
//
// The slider remembers the value it was last given, not only the one it can
// show: a value set before its range shows clamped, and returns once a later
// Min or Max lets it in. So a program may set value, Min and Max in any order
// and get what it asked for.
#pragma once

#include <cstdint>

#include "forms/bevelled.h"

namespace wex {

class HProp : public BevelledWidget {
    Q_OBJECT
    Q_PROPERTY(int Value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(int Min READ min WRITE setMin NOTIFY minChanged)
    Q_PROPERTY(int Max READ max WRITE setMax NOTIFY maxChanged)
    Q_PROPERTY(int ForeColor READ foreColor WRITE setForeColor NOTIFY foreColorChanged)

  public:
    explicit HProp(QWidget* parent = nullptr);
    ControlKind kind() const override { return ControlKind::HProp; }

    int value() const { return value_; }
    void setValue(int value);
    // Min above Max is allowed while a program sets a new range; values are
    // kept between the two whichever is larger.
    int min() const { return min_; }
    void setMin(int min);
    int max() const { return max_; }
    void setMax(int max);
    // The colour of the value bar and the thumb.
    int32_t foreColor() const { return foreColor_; }
    void setForeColor(int32_t colour);

    // Recomputes the track after the width changed.
    Q_INVOKABLE void Relayout();

    QSize sizeHint() const override { return {130, 17}; }

  signals:
    void valueChanged(int value);
    void minChanged(int min);
    void maxChanged(int max);
    void foreColorChanged(int colour);
    void Change();
    void Scroll();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    int low() const;
    int high() const;
    int clamped(int value) const;
    bool store(int value);
    void commit(int value);
    void stepBy(int64_t delta);
    void dragTo(double x);
    double thumbCentre() const;
    int valueAt(double x) const;
    QRect thumbRect() const;

    int value_ = 0;
    int requested_ = 0;
    int min_ = 0;
    int max_ = 100;
    int32_t foreColor_ = 0xFFFFFF;
    // The track the thumb's centre runs along, in pixels.
    double trackLeft_ = 0;
    double trackWidth_ = 0;
    bool dragging_ = false;
    int valueAtPress_ = 0;
    double grabOffset_ = 0;
};

}  // namespace wex
