// The standard controls of a form, each a Qt widget that also carries the
// properties programs set on it under their PascalCase names. Enabled,
// Visible and ToolTip are the widgets' own enabled, visible and toolTip.
//
// Click is raised whenever a control's value changes or an entry becomes
// selected, whether the user or the program did it, so a program that
// selects an entry runs the same handler as a user who clicks it. Going back
// to no selection (ListIndex -1) raises nothing.
//
// A property that stands for one of the Qt widget's own reports its changes
// with the widget's signal: toggled, textChanged, currentIndexChanged,
// currentRowChanged.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <cstdint>
#include <functional>

#include "forms/control.h"

namespace wex {

class CheckBox : public QCheckBox, public Control, public PaletteColours<CheckBox> {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ text WRITE setCaption NOTIFY captionChanged)
    Q_PROPERTY(int Value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(int BackColor READ backColor WRITE setBackColor NOTIFY backColorChanged)
    Q_PROPERTY(int ForeColor READ foreColor WRITE setForeColor NOTIFY foreColorChanged)

  public:
    explicit CheckBox(QWidget* parent = nullptr);
    ControlKind kind() const override { return ControlKind::CheckBox; }

    void setCaption(const QString& caption);
    // 0 unchecked, 1 checked, 2 greyed; other values are ignored.
    int value() const;
    void setValue(int value);

  signals:
    void captionChanged(const QString& caption);
    void valueChanged(int value);
    void backColorChanged(int colour);
    void foreColorChanged(int colour);
    void Click();
};

// Option buttons with the same parent form one group: turning one on turns
// the others off. A program may also turn all of them off.
class OptionButton : public QRadioButton, public Control, public PaletteColours<OptionButton> {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ text WRITE setCaption NOTIFY captionChanged)
    Q_PROPERTY(bool Value READ isChecked WRITE setValue)
    Q_PROPERTY(int BackColor READ backColor WRITE setBackColor NOTIFY backColorChanged)
    Q_PROPERTY(int ForeColor READ foreColor WRITE setForeColor NOTIFY foreColorChanged)

  public:
    explicit OptionButton(QWidget* parent = nullptr);
    ControlKind kind() const override { return ControlKind::OptionButton; }

    void setCaption(const QString& caption);
    void setValue(bool on);

  signals:
    void captionChanged(const QString& caption);
    void backColorChanged(int colour);
    void foreColorChanged(int colour);
    // Raised when the button is turned on.
    void Click();
};

// A captioned container for other controls.
class Frame : public QGroupBox, public Control, public PaletteColours<Frame> {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ title WRITE setCaption NOTIFY captionChanged)
    Q_PROPERTY(int BackColor READ backColor WRITE setBackColor NOTIFY backColorChanged)
    Q_PROPERTY(int ForeColor READ foreColor WRITE setForeColor NOTIFY foreColorChanged)

  public:
    explicit Frame(QWidget* parent = nullptr);
    ControlKind kind() const override { return ControlKind::Frame; }

    void setCaption(const QString& caption);

  signals:
    void captionChanged(const QString& caption);
    void backColorChanged(int colour);
    void foreColorChanged(int colour);
};

class Label : public QLabel, public Control, public PaletteColours<Label> {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ text WRITE setCaption NOTIFY captionChanged)
    Q_PROPERTY(int BackColor READ backColor WRITE setBackColor NOTIFY backColorChanged)
    Q_PROPERTY(int ForeColor READ foreColor WRITE setForeColor NOTIFY foreColorChanged)
    Q_PROPERTY(int Alignment READ textAlignment WRITE setTextAlignment NOTIFY alignmentChanged)
    Q_PROPERTY(bool Transparent READ isTransparent WRITE setTransparent NOTIFY transparentChanged)

  public:
    enum Alignment { Left = 0, Right = 1, Centre = 2 };

    explicit Label(QWidget* parent = nullptr);
    // A label with its caption, place and alignment set.
    Label(const QString& caption, const QRect& place, int alignment, QWidget* parent = nullptr);
    ControlKind kind() const override { return ControlKind::Label; }

    void setCaption(const QString& caption);
    int textAlignment() const { return alignment_; }
    // Left, Right or Centre; other values are ignored.
    void setTextAlignment(int alignment);
    // A transparent label shows what lies under it instead of its BackColor.
    bool isTransparent() const { return !autoFillBackground(); }
    void setTransparent(bool transparent);

  signals:
    void captionChanged(const QString& caption);
    void backColorChanged(int colour);
    void foreColorChanged(int colour);
    void alignmentChanged(int alignment);
    void transparentChanged(bool transparent);

  private:
    int alignment_ = Left;
};

// A one-line text box. A key-press filter sees every typed character before
// the box does, as its character code, and may change it or swallow it by
// setting it to 0. Pasted text is not filtered.
class TextBox : public QLineEdit, public Control, public PaletteColours<TextBox> {
    Q_OBJECT
    Q_PROPERTY(QString Text READ text WRITE setText)
    Q_PROPERTY(int BackColor READ backColor WRITE setBackColor NOTIFY backColorChanged)
    Q_PROPERTY(int ForeColor READ foreColor WRITE setForeColor NOTIFY foreColorChanged)

  public:
    using KeyPressFilter = std::function<void(int16_t& keyAscii)>;

    explicit TextBox(QWidget* parent = nullptr);
    ControlKind kind() const override { return ControlKind::TextBox; }

    void setKeyPressFilter(KeyPressFilter filter) { keyPressFilter_ = std::move(filter); }

  signals:
    void backColorChanged(int colour);
    void foreColorChanged(int colour);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    KeyPressFilter keyPressFilter_;
};

// A drop-down list without free text. Nothing is chosen until the program or
// the user chooses (ListIndex -1).
class ComboBox : public QComboBox, public Control, public PaletteColours<ComboBox> {
    Q_OBJECT
    Q_PROPERTY(int ListIndex READ currentIndex WRITE setListIndex)
    Q_PROPERTY(QString Text READ currentText)
    Q_PROPERTY(int BackColor READ backColor WRITE setBackColor NOTIFY backColorChanged)
    Q_PROPERTY(int ForeColor READ foreColor WRITE setForeColor NOTIFY foreColorChanged)

  public:
    explicit ComboBox(QWidget* parent = nullptr);
    ControlKind kind() const override { return ControlKind::ComboBox; }

    // -1 or an entry's index; other values are ignored.
    void setListIndex(int index);

  signals:
    void backColorChanged(int colour);
    void foreColorChanged(int colour);
    void Click();
};

class ListBox : public QListWidget, public Control, public PaletteColours<ListBox> {
    Q_OBJECT
    Q_PROPERTY(int ListIndex READ currentRow WRITE setListIndex)
    Q_PROPERTY(int BackColor READ backColor WRITE setBackColor NOTIFY backColorChanged)
    Q_PROPERTY(int ForeColor READ foreColor WRITE setForeColor NOTIFY foreColorChanged)

  public:
    explicit ListBox(QWidget* parent = nullptr);
    ControlKind kind() const override { return ControlKind::ListBox; }

    // -1 or an entry's index; other values are ignored.
    void setListIndex(int index);
    // The text of an entry, empty for an index that is not one.
    QString itemText(int index) const;

  signals:
    void backColorChanged(int colour);
    void foreColorChanged(int colour);
    void Click();
    // After the press has moved the selection (see mouse.h for the masks).
    void MouseDown(int button, int shift, double x, double y);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// An image that sizes itself to its picture. Programs mostly keep it hidden
// and use it as a store for a picture.
class ImageBox : public QWidget, public Control {
    Q_OBJECT
    Q_PROPERTY(QImage Picture READ picture WRITE setPicture NOTIFY pictureChanged)

  public:
    explicit ImageBox(QWidget* parent = nullptr);
    ControlKind kind() const override { return ControlKind::Image; }

    const QImage& picture() const { return picture_; }
    // A picture resizes the control to the picture's size; an empty one
    // leaves the size as it was.
    void setPicture(const QImage& picture);

  signals:
    void pictureChanged(const QImage& picture);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage picture_;
};

// A separator line between two points of its parent. The control covers the
// line's bounding box and lets mouse events through to what lies under it.
class SeparatorLine : public QWidget, public Control {
    Q_OBJECT
    Q_PROPERTY(int BorderColor READ borderColor WRITE setBorderColor NOTIFY borderColorChanged)
    Q_PROPERTY(int X1 READ x1 WRITE setX1 NOTIFY endsChanged)
    Q_PROPERTY(int Y1 READ y1 WRITE setY1 NOTIFY endsChanged)
    Q_PROPERTY(int X2 READ x2 WRITE setX2 NOTIFY endsChanged)
    Q_PROPERTY(int Y2 READ y2 WRITE setY2 NOTIFY endsChanged)

  public:
    explicit SeparatorLine(QWidget* parent = nullptr);
    ControlKind kind() const override { return ControlKind::Line; }

    int32_t borderColor() const { return borderColor_; }
    void setBorderColor(int32_t colour);
    int x1() const { return ends_.p1().x(); }
    int y1() const { return ends_.p1().y(); }
    int x2() const { return ends_.p2().x(); }
    int y2() const { return ends_.p2().y(); }
    void setX1(int x) { setEnds(QLine(x, y1(), x2(), y2())); }
    void setY1(int y) { setEnds(QLine(x1(), y, x2(), y2())); }
    void setX2(int x) { setEnds(QLine(x1(), y1(), x, y2())); }
    void setY2(int y) { setEnds(QLine(x1(), y1(), x2(), y)); }
    void setEnds(const QLine& ends);

  signals:
    void borderColorChanged(int colour);
    void endsChanged();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int32_t borderColor_ = 0;
    QLine ends_;
};

}  // namespace wex
