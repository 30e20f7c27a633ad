/*
 * Builds the standard controls on Qt widgets, each pairing its Qt base with PaletteColours so that
 * BackColor and ForeColor live in chosen palette roles. Qt's own signals become the program-facing
 * Click, valueChanged and MouseDown. Setters skip unchanged values before emitting their changed
 * signals. A few controls adapt Qt's behaviour: the option button can be turned off by a program,
 * the text box passes typed characters through a filter, and the image and line controls paint
 * themselves.
 */
#include "forms/controls.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "forms/colour.h"
#include "forms/mouse.h"

namespace wex {

namespace {

// The palette roles the colours of each family of controls stand for.
constexpr std::initializer_list<QPalette::ColorRole> kWindowBack = {QPalette::Window};
constexpr std::initializer_list<QPalette::ColorRole> kWindowFore = {QPalette::WindowText};
// A check box's or option button's indicator is drawn in the Base role,
// its mark in Text: Base follows the control's back colour, so that on any
// back colour an unselected one shows as an empty ring, not a solid white
// dot beside the selected one.
constexpr std::initializer_list<QPalette::ColorRole> kChoiceBack = {
    QPalette::Button, QPalette::Window, QPalette::Base};

// The mark contrasts with the back colour. Theming sets only the back
// colour of these controls, so the caption's colour cannot be relied on.
void contrastMark(QWidget& control, int32_t colour) {
    // The value is 0x00BBGGRR, so the low byte is red; white 0xFFFFFF has lightness 255 and gets a
    // black mark, black 0x000000 gets a white one.
    const QColor back(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    QPalette palette = control.palette();
    palette.setColor(QPalette::Text, back.lightness() > 128 ? Qt::black : Qt::white);
    control.setPalette(palette);
}
constexpr std::initializer_list<QPalette::ColorRole> kEditBack = {QPalette::Base};
constexpr std::initializer_list<QPalette::ColorRole> kEditFore = {QPalette::Text};
constexpr std::initializer_list<QPalette::ColorRole> kListBack = {QPalette::Base, QPalette::Button};
constexpr std::initializer_list<QPalette::ColorRole> kListFore = {QPalette::Text,
                                                                  QPalette::ButtonText};

}  // namespace

CheckBox::CheckBox(QWidget* parent)
    : QCheckBox(parent), PaletteColours(this, kChoiceBack, kWindowFore) {
    // Without filling, the back colour set in the palette would not be painted behind the control.
    setAutoFillBackground(true);
    // This runs only when the back colour really changes, so the mark keeps the palette's own Text
    // colour until the first change.
    connect(this, &CheckBox::backColorChanged, this, [this](int c) { contrastMark(*this, c); });
    // stateChanged also fires for setValue, so a program's change raises valueChanged and Click
    // just as a user's click does.
    connect(this, &QCheckBox::stateChanged, this, [this] {
        emit valueChanged(value());
        emit Click();
    });
}

void CheckBox::setCaption(const QString& caption) {
    if (caption == text()) return;
    setText(caption);
    emit captionChanged(caption);
}

int CheckBox::value() const {
    switch (checkState()) {
        case Qt::Unchecked:
            return 0;
        case Qt::Checked:
            return 1;
        case Qt::PartiallyChecked:
            return 2;
    }
    return 0;
}

void CheckBox::setValue(int value) {
    static constexpr Qt::CheckState kStates[] = {Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked};
    // Values outside 0 to 2 are ignored; 2 turns tristate on, and nothing here turns it off again
    // for later values 0 or 1.
    if (value < 0 || value > 2) return;
    if (value == 2) setTristate(true);
    setCheckState(kStates[value]);
}

OptionButton::OptionButton(QWidget* parent)
    : QRadioButton(parent), PaletteColours(this, kChoiceBack, kWindowFore) {
    setAutoFillBackground(true);
    connect(this, &OptionButton::backColorChanged, this, [this](int c) { contrastMark(*this, c); });
    // toggled fires both for the button turned on and for the one turned off; only the one turned
    // on raises Click, so a change within a group gives one Click.
    connect(this, &QRadioButton::toggled, this, [this](bool on) {
        if (on) emit Click();
    });
}

void OptionButton::setCaption(const QString& caption) {
    if (caption == text()) return;
    setText(caption);
    emit captionChanged(caption);
}

// The group refuses to turn off its chosen button; a program may.
void OptionButton::setValue(bool on) {
    // Turning on, or turning off outside an exclusive group, goes straight to setChecked.
    // Otherwise exclusivity is lifted just long enough to uncheck, leaving the group with nothing
    // chosen.
    if (on || !autoExclusive()) {
        setChecked(on);
        return;
    }
    setAutoExclusive(false);
    setChecked(false);
    setAutoExclusive(true);
}

Frame::Frame(QWidget* parent) : QGroupBox(parent), PaletteColours(this, kWindowBack, kWindowFore) {
    setAutoFillBackground(true);
}

void Frame::setCaption(const QString& caption) {
    if (caption == title()) return;
    setTitle(caption);
    emit captionChanged(caption);
}

Label::Label(QWidget* parent) : QLabel(parent), PaletteColours(this, kWindowBack, kWindowFore) {
    setAutoFillBackground(true);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

Label::Label(const QString& caption, const QRect& place, int alignment, QWidget* parent)
    : Label(parent) {
    setCaption(caption);
    setTextAlignment(alignment);
    setGeometry(place);
}

void Label::setCaption(const QString& caption) {
    if (caption == text()) return;
    setText(caption);
    emit captionChanged(caption);
}

void Label::setTextAlignment(int alignment) {
    static constexpr Qt::Alignment kHorizontal[] = {Qt::AlignLeft, Qt::AlignRight,
                                                    Qt::AlignHCenter};
    // Left, Right and Centre index kHorizontal directly, so they must be 0, 1 and 2 in that order;
    // out-of-range or unchanged values are ignored without a signal.
    if (alignment < Left || alignment > Centre || alignment == alignment_) return;
    alignment_ = alignment;
    setAlignment(kHorizontal[alignment] | Qt::AlignTop);
    emit alignmentChanged(alignment);
}

void Label::setTransparent(bool transparent) {
    if (transparent == isTransparent()) return;
    setAutoFillBackground(!transparent);
    update();
    emit transparentChanged(transparent);
}

TextBox::TextBox(QWidget* parent) : QLineEdit(parent), PaletteColours(this, kEditBack, kEditFore) {}

void TextBox::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    // Only single-character keystrokes with a code up to 0x7FFF reach the filter, so the value
    // fits in int16_t without turning negative; everything else takes Qt's normal path.
    if (!keyPressFilter_ || typed.size() != 1 || typed[0].unicode() > 0x7FFF) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const auto original = static_cast<int16_t>(typed[0].unicode());
    int16_t key = original;
    keyPressFilter_(key);
    // The filter edits the key in place; 0 swallows the keystroke.
    if (key == 0) {
        event->accept();
        return;
    }
    if (key == original) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // A different key is typed as a copy of the event carrying the new text, e.g. a filter turning
    // 'a' (97) into 'A' (65) inserts 'A'.
    QKeyEvent changed(event->type(), event->key(), event->modifiers(),
                      QString(QChar(static_cast<char16_t>(key))));
    QLineEdit::keyPressEvent(&changed);
}

ComboBox::ComboBox(QWidget* parent)
    : QComboBox(parent), PaletteColours(this, kListBack, kListFore) {
    // With a placeholder, adding the first entry does not choose it.
    setPlaceholderText(QStringLiteral(" "));
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index -1, the placeholder with nothing chosen, raises no Click.
        if (index >= 0) emit Click();
    });
}

void ComboBox::setListIndex(int index) {
    // -1 clears the choice; any other index outside the list is ignored.
    if (index >= -1 && index < count()) setCurrentIndex(index);
}

ListBox::ListBox(QWidget* parent)
    : QListWidget(parent), PaletteColours(this, kEditBack, kEditFore) {
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1, nothing selected, raises no Click.
        if (row >= 0) emit Click();
    });
}

void ListBox::setListIndex(int index) {
    if (index >= -1 && index < count()) setCurrentRow(index);
}

QString ListBox::itemText(int index) const {
    const QListWidgetItem* entry = item(index);
    return entry ? entry->text() : QString();
}

void ListBox::mousePressEvent(QMouseEvent* event) {
    // Qt's handling runs first, so the selection already follows the press when MouseDown is
    // raised.
    QListWidget::mousePressEvent(event);
    emit MouseDown(buttonMask(event->button()), shiftMask(event->modifiers()),
                   event->position().x(), event->position().y());
}

ImageBox::ImageBox(QWidget* parent) : QWidget(parent) {}

void ImageBox::setPicture(const QImage& picture) {
    // A non-null picture resizes the box to its own size; a null one keeps the size and then
    // paints nothing.
    if (picture == picture_) return;
    picture_ = picture;
    if (!picture_.isNull()) resize(picture_.size());
    update();
    emit pictureChanged(picture_);
}

void ImageBox::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) return;
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
}

SeparatorLine::SeparatorLine(QWidget* parent) : QWidget(parent) {
    // Mouse events pass through to whatever lies beneath the line.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setEnds(QLine(0, 0, 0, 0));
}

void SeparatorLine::setBorderColor(int32_t colour) {
    colour &= 0xFFFFFF;
    if (colour == borderColor_) return;
    borderColor_ = colour;
    update();
    emit borderColorChanged(colour);
}

void SeparatorLine::setEnds(const QLine& ends) {
    const bool changed = ends != ends_;
    ends_ = ends;
    // The widget spans the bounding box of both ends inclusively: ends (10,5) and (2,20) give the
    // box from (2,5) to (10,20), 9 by 16 pixels.
    setGeometry(QRect(QPoint(std::min(ends.x1(), ends.x2()), std::min(ends.y1(), ends.y2())),
                      QPoint(std::max(ends.x1(), ends.x2()), std::max(ends.y1(), ends.y2()))));
    update();
    // Geometry and repaint are applied even for unchanged ends; only the signal waits for a real
    // change.
    if (changed) emit endsChanged();
}

void SeparatorLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(colourFromBgr(borderColor_));
    // The ends are in parent coordinates; shifting by -pos() puts them in the widget's own, where
    // they meet the box's corners.
    painter.drawLine(ends_.translated(-pos()));
}

}  // namespace wex
