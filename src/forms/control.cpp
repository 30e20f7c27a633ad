/*
 * Lets programs and theming code reach controls by name. controlKind asks the Control interface,
 * and setControlProperty and callControlMethod look members up in the Qt meta-object by their
 * string names. PaletteColour reads one colour from a widget's palette and writes it across
 * several palette roles.
 */
#include "forms/control.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QObject>
#include <QWidget>

#include "forms/colour.h"

namespace wex {

ControlKind controlKind(const QObject* object) {
    // From QObject to the unrelated Control base this is a cross-cast, so null, or any object
    // whose class does not also derive from Control, gives Other.
    const auto* control = dynamic_cast<const Control*>(object);
    return control ? control->kind() : ControlKind::Other;
}

bool setControlProperty(QObject* control, const char* name, const QVariant& value) {
    if (!control) return false;
    const QMetaObject* meta = control->metaObject();
    const int index = meta->indexOfProperty(name);
    if (index < 0) return false;
    return meta->property(index).write(control, value);
}

bool callControlMethod(QObject* control, const char* method) {
    if (!control) return false;
    const QMetaObject* meta = control->metaObject();
    // The method is looked up by its full signature, so Refresh becomes Refresh(); a method that
    // takes arguments is never found.
    const QByteArray signature = QByteArray(method) + "()";
    const int index = meta->indexOfMethod(signature.constData());
    if (index < 0) return false;
    return meta->method(index).invoke(control, Qt::DirectConnection);
}

namespace {

bool isTextRole(QPalette::ColorRole role) {
    return role == QPalette::WindowText || role == QPalette::Text || role == QPalette::ButtonText;
}

}  // namespace

PaletteColour::PaletteColour(QWidget* widget, std::initializer_list<QPalette::ColorRole> roles)
    : widget_(widget), roles_(roles) {}

int32_t PaletteColour::value() const {
    return bgrFromColour(widget_->palette().color(QPalette::Active, roles_.front()));
}

bool PaletteColour::set(int32_t bgr) {
    bgr &= 0xFFFFFF;
    // Comparing with the read-back value makes a repeated colour return false, so callers raise no
    // changed signal; 0x12FFFFFF masks to 0xFFFFFF first.
    if (bgr == value()) return false;
    const QColor colour = colourFromBgr(bgr);
    QPalette palette = widget_->palette();
    for (QPalette::ColorRole role : roles_) {
        if (isTextRole(role)) {
            palette.setColor(QPalette::Active, role, colour);
            palette.setColor(QPalette::Inactive, role, colour);
        } else {
            // With no group given, setColor sets the role in every colour group, Disabled
            // included.
            palette.setColor(role, colour);
        }
    }
    widget_->setPalette(palette);
    return true;
}

}  // namespace wex
