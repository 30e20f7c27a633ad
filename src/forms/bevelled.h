// The look and mechanics shared by the maker's button and slider controls.
//
// Their faces are vertical gradients from BackColor: Gradient scales the top
// edge's colour by Gradient and the bottom edge's by 2 - Gradient, so 1 is
// flat and 1.1 a light sheen; a pressed face runs the other way. Edges are a
// one-pixel bevel, Highlight at the top and left and Shadow at the bottom and
// right, swapped where the face is sunken.
#pragma once

#include <QWidget>
#include <cstdint>

#include "forms/control.h"

class QPainter;

namespace wex {

void paintFace(QPainter& painter, const QRect& rect, int32_t backColor, float gradient,
               bool sunken);
void paintBevel(QPainter& painter, const QRect& rect, int32_t light, int32_t dark);
// Dark text on a light face, light text on a dark one.
QColor captionColourOn(int32_t backColor);

class BevelledWidget : public QWidget, public Control {
    Q_OBJECT
    Q_PROPERTY(int BackColor READ backColor WRITE setBackColor NOTIFY backColorChanged)
    Q_PROPERTY(int Highlight READ highlight WRITE setHighlight NOTIFY highlightChanged)
    Q_PROPERTY(int Shadow READ shadow WRITE setShadow NOTIFY shadowChanged)
    Q_PROPERTY(float Gradient READ gradient WRITE setGradient NOTIFY gradientChanged)

  public:
    explicit BevelledWidget(QWidget* parent = nullptr);

    int32_t backColor() const { return backColor_; }
    void setBackColor(int32_t colour);
    int32_t highlight() const { return highlight_; }
    void setHighlight(int32_t colour);
    int32_t shadow() const { return shadow_; }
    void setShadow(int32_t colour);
    float gradient() const { return gradient_; }
    // A gradient that is not a finite number counts as 1 (flat).
    void setGradient(float gradient);

    // Repaints now with the current properties.
    Q_INVOKABLE void Refresh();

  signals:
    void backColorChanged(int colour);
    void highlightChanged(int colour);
    void shadowChanged(int colour);
    void gradientChanged(float gradient);

  private:
    int32_t backColor_ = 0xC0C0C0;
    int32_t highlight_ = 0xFFFFFF;
    int32_t shadow_ = 0x808080;
    float gradient_ = 1.0f;
};

// A button that clicks on release of the left mouse button over it, or on
// release of Space or Enter pressed while it had the focus (once for a held
// key). In toggle mode each click flips it on or off before Click is raised;
// a push button's clicks leave that state alone. Setting the state from a
// program does not raise Click.
class BevelledButton : public BevelledWidget {
    Q_OBJECT
    Q_PROPERTY(bool Toggle READ isToggle WRITE setToggle NOTIFY toggleChanged)

  public:
    explicit BevelledButton(QWidget* parent = nullptr);

    bool isToggle() const { return toggle_; }
    void setToggle(bool toggle);
    bool isOn() const { return on_; }
    void setOn(bool on);

  signals:
    void toggleChanged(bool toggle);
    void valueChanged();
    void Click();

  protected:
    // Pressed with the pointer still over it, or on.
    bool isSunken() const { return (pressed_ && underMouse_) || on_; }
    bool isHovered() const { return hovered_; }

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void click();

    bool toggle_ = false;
    bool on_ = false;
    bool pressed_ = false;
    bool underMouse_ = false;
    bool hovered_ = false;
    int keyDown_ = 0;  // the clicking key pressed here and not yet released
    struct {
        int key = 0;
        quint64 time = 0;
    } lastRelease_;
};

}  // namespace wex
