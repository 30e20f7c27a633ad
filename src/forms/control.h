// What every control of a form shares.
//
// Programs and the theming code address controls by kind and by property
// name, the way the original window definitions did. Each control class
// declares the properties it really has as Q_PROPERTY with its PascalCase
// name (BackColor, ForeColor, Caption, Value, ...); setting a property that a
// control lacks fails and is reported, so a loop over mixed controls can skip
// it and go on. Colours are 0x00BBGGRR (see colour.h).
#pragma once

#include <QObject>
#include <QPalette>
#include <QVariant>
#include <cstdint>
#include <initializer_list>
#include <vector>

class QWidget;

namespace wex {

enum class ControlKind {
    CheckBox,
    Frame,
    TextBox,
    ComboBox,
    Label,
    FileListBox,
    ListBox,
    OptionButton,
    PictureBox,
    Image,
    Line,
    VScrollBar,
    HScrollBar,
    Timer,
    Menu,
    KvButton,
    HProp,
    KvButton3,
    Other,  // anything that is not one of our controls
};

// Implemented by every control class next to its Qt base.
class Control {
  public:
    virtual ControlKind kind() const = 0;

  protected:
    ~Control() = default;
};

ControlKind controlKind(const QObject* object);

// Writes a declared property. False when the object is null, has no such
// property, the property is read-only or the value does not convert.
bool setControlProperty(QObject* control, const char* name, const QVariant& value);

// Calls a parameterless invokable method such as Refresh. False when there is
// none of that name.
bool callControlMethod(QObject* control, const char* method);

// A colour property kept in a widget's palette, so the widget's own painting
// uses it; the first role is the one read back. Background roles apply to
// every colour group; text roles leave the disabled group alone so disabled
// text still looks disabled. A widget that shows its background colour has
// to fill its background itself (QWidget::setAutoFillBackground); buttons
// fill with Button, other widgets with Window.
class PaletteColour {
  public:
    PaletteColour(QWidget* widget, std::initializer_list<QPalette::ColorRole> roles);

    int32_t value() const;
    // True when the colour really changed.
    bool set(int32_t bgr);

  private:
    QWidget* widget_;
    std::vector<QPalette::ColorRole> roles_;
};

// The BackColor and ForeColor accessors of a standard control. Owner
// declares the two properties and their signals backColorChanged and
// foreColorChanged, and says which palette roles each colour stands for.
template <class Owner>
class PaletteColours {
  public:
    int32_t backColor() const { return back_.value(); }
    void setBackColor(int32_t colour) {
        if (back_.set(colour)) emit static_cast<Owner*>(this)->backColorChanged(back_.value());
    }
    int32_t foreColor() const { return fore_.value(); }
    void setForeColor(int32_t colour) {
        if (fore_.set(colour)) emit static_cast<Owner*>(this)->foreColorChanged(fore_.value());
    }

  protected:
    PaletteColours(QWidget* widget, std::initializer_list<QPalette::ColorRole> backRoles,
                   std::initializer_list<QPalette::ColorRole> foreRoles)
        : back_(widget, backRoles), fore_(widget, foreRoles) {}
    ~PaletteColours() = default;

  private:
    PaletteColour back_;
    PaletteColour fore_;
};

}  // namespace wex
