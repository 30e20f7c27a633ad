/*
 * Colours a Form and its controls either from the five interface pens the host reports or from
 * interface settings read out of a per-user INI store. Both set the form's background first, then
 * visit each control index below the count taken at the start and assign properties by
 * ControlKind; kinds without a case are left alone. Draw_Pattern tiles an image over a canvas.
 */
#include "frame/theming.h"

#include <QStandardPaths>
#include <cmath>

#include "forms/canvas.h"
#include "forms/control.h"
#include "forms/form.h"
#include "pixels/rounding.h"

namespace wex {
namespace {

// Each assignment stands alone: a failing one is skipped and the next runs.
void set(QObject* control, const char* property, const QVariant& value) {
    setControlProperty(control, property, value);
}

// Pen theming by kind: containers and check boxes take the background pen, and text and list kinds
// take the textbackground and text pens; no kind here uses trim.
void penThemeControl(QObject* c, const InterfacePens& p) {
    switch (controlKind(c)) {
        case ControlKind::KvButton3:
        case ControlKind::CheckBox:
        case ControlKind::Frame:
            set(c, "BackColor", p.background);
            break;
        case ControlKind::TextBox:
        case ControlKind::ComboBox:
            set(c, "BackColor", p.textbackground);
            set(c, "ForeColor", p.text);
            break;
        case ControlKind::Label:
            set(c, "ForeColor", p.text);
            set(c, "BackColor", p.background);
            break;
        // Highlight and Shadow both take the outline pen, where settings theming gives them
        // separate shine and shadow colours.
        case ControlKind::KvButton:
            set(c, "Highlight", p.outline);
            set(c, "Shadow", p.outline);
            set(c, "BackColor", p.background);
            set(c, "Gradient", 1.1);
            break;
        case ControlKind::HProp:
            set(c, "Gradient", 1.1);
            set(c, "BackColor", p.background);
            set(c, "ForeColor", kSliderBarColour);
            set(c, "Highlight", p.outline);
            set(c, "Shadow", p.outline);
            callControlMethod(c, "Refresh");
            break;
        case ControlKind::FileListBox:
        case ControlKind::ListBox:
            set(c, "ForeColor", p.text);
            set(c, "BackColor", p.textbackground);
            break;
        default:
            break;
    }
}

void settingsThemeButton(QObject* c, const InterfaceSettings& s) {
    const QString tag = c->property("Tag").toString();
    // A button whose Tag is "Color" is left entirely as it is and is not even refreshed.
    if (tag == QLatin1String("Color")) return;
    set(c, "Highlight", s.Shine_Color);
    set(c, "Shadow", s.Shadow_Color);
    set(c, "BackColor", s.Button_Fill_Color);
    set(c, "Gradient", 1.2);
    // The special tags replace the fill and raise Gradient from 1.2 to 1.3. The tags differ, so at
    // most one matches: Tag "Tool" ends with Special_Tool_Color.
    const std::pair<const char*, int32_t> special[] = {{"Setting", s.Special_Setting_Color},
                                                       {"Action", s.Special_Action_Color},
                                                       {"Tool", s.Special_Tool_Color}};
    for (const auto& [name, colour] : special)
        if (tag == QLatin1String(name)) {
            set(c, "BackColor", colour);
            set(c, "Gradient", 1.3);
        }
    set(c, "Borderless", s.Borderless_Buttons == 1);
    callControlMethod(c, "Refresh");
}

void settingsThemeControl(QObject* c, const InterfaceSettings& s) {
    switch (controlKind(c)) {
        case ControlKind::CheckBox:
        case ControlKind::Frame:
            set(c, "BackColor", kSettingsWindowColour);
            break;
        case ControlKind::TextBox:
        case ControlKind::ComboBox:
            set(c, "BackColor", s.Textbox_Fill_Color);
            set(c, "ForeColor", s.Textbox_Text_Color);
            break;
        case ControlKind::Label:
            // No stored setting names label text; black reads best on the
            // light grey window.
            set(c, "ForeColor", 0x000000);
            break;
        case ControlKind::KvButton:
            settingsThemeButton(c, s);
            break;
        case ControlKind::HProp: {
            // Any non-zero Borderless_Scrollers counts, while buttons need exactly 1, so a stored
            // 2 makes scrollers borderless but leaves buttons bordered. When borderless, both
            // edges take the fill colour and blend into it.
            const bool borderless = s.Borderless_Scrollers != 0;
            set(c, "BackColor", s.Scroll_Fill_Color);
            set(c, "ForeColor", s.Scroll_Bar_Color);
            set(c, "Highlight", borderless ? s.Scroll_Fill_Color : s.Shine_Color);
            set(c, "Shadow", borderless ? s.Scroll_Fill_Color : s.Shadow_Color);
            callControlMethod(c, "Refresh");
            break;
        }
        case ControlKind::FileListBox:
        case ControlKind::ListBox:
            set(c, "ForeColor", s.Textbox_Text_Color);
            set(c, "BackColor", s.Textbox_Fill_Color);
            break;
        default:
            break;
    }
}

// A stored value as text turned into a whole 32-bit number, or the default.
int32_t storedNumber(QSettings& store, const char* key, int32_t fallback) {
    const QVariant v = store.value(key);
    if (!v.isValid()) return fallback;
    bool ok = false;
    // A stored " 255 " gives 255 after trimming. "0xFF", "12.5" and a number outside the 32-bit
    // range fail toInt and give the fallback, as a missing key does.
    const int32_t n = v.toString().trimmed().toInt(&ok, 10);
    return ok ? n : fallback;
}

template <typename Visit>
void visitControls(Form& form, Visit visit) {
    // The count is taken once: a control added while theming is not visited.
    const int count = form.controlCount();
    for (int i = 0; i < count; ++i)
        if (QObject* c = form.control(i)) visit(c);
}

}  // namespace

InterfacePens askInterfacePens(HostObject& host) {
    InterfacePens p;
    // Nothing here catches, so a pen call that throws stops the remaining calls and reaches the
    // caller.
    p.background = host.Wex_GetInterfacePen("background");
    p.outline = host.Wex_GetInterfacePen("outline");
    p.text = host.Wex_GetInterfacePen("text");
    p.textbackground = host.Wex_GetInterfacePen("textbackground");
    p.trim = host.Wex_GetInterfacePen("trim");
    return p;
}

void PrefsCallback(Form& form, HostObject& host,
                   const std::function<void(const InterfacePens&)>& extras) {
    const InterfacePens pens = askInterfacePens(host);
    form.setBackColor(pens.background);
    visitControls(form, [&](QObject* c) { penThemeControl(c, pens); });
    // The extras run last, so they can override what the control pass set.
    if (extras) extras(pens);
}

InterfaceSettings InterfaceSettings::read(QSettings& store) {
    InterfaceSettings s;
    store.beginGroup("Startup");
// Each field is looked up under its own name and falls back to its initializer, so a missing
// Startup section yields the defaults unchanged.
#define WEX_READ(key) s.key = storedNumber(store, #key, s.key)
    WEX_READ(Shine_Color);
    WEX_READ(Shadow_Color);
    WEX_READ(Button_Fill_Color);
    WEX_READ(Scroll_Fill_Color);
    WEX_READ(Scroll_Bar_Color);
    WEX_READ(Textbox_Fill_Color);
    WEX_READ(Textbox_Text_Color);
    WEX_READ(Special_Tool_Color);
    WEX_READ(Special_Setting_Color);
    WEX_READ(Special_Action_Color);
    WEX_READ(Borderless_Buttons);
    WEX_READ(Borderless_Scrollers);
    WEX_READ(Half_Shine_Color);
    WEX_READ(Half_Shadow_Color);
    WEX_READ(Tab_Highlight_Color);
    WEX_READ(Ruler_Color);
    WEX_READ(Special_Backdrop_Color);
    WEX_READ(Borderless_Strings);
    WEX_READ(Borderless_Tabs);
#undef WEX_READ
    store.endGroup();
    return s;
}

std::unique_ptr<QSettings> openInterfaceSettings() {
    // Organization and application are both "wexfield", which fixes the INI file QSettings uses in
    // the user's config location.
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "wexfield",
                                       "wexfield");
}

void PrefsCallback(Form& form, const InterfaceSettings& settings) {
    form.setBackColor(kSettingsWindowColour);
    visitControls(form, [&](QObject* c) { settingsThemeControl(c, settings); });
}

void Draw_Pattern(Canvas& target, const QImage& pattern) {
    // Tiles are the image's own size: a 32 x 20 image on a 100 x 50 area starts tiles at x 0, 32,
    // 64, 96 and y 0, 20, 40.
    const int tileW = roundEven(static_cast<double>(pattern.width()));
    const int tileH = roundEven(static_cast<double>(pattern.height()));
    if (pattern.isNull() || tileW <= 0 || tileH <= 0) return;
    const int innerW = target.scaleWidth();
    const int innerH = target.scaleHeight();
    // The bounds are inclusive, so on a 96-wide area a 32-wide tile still starts at 96. Visibility
    // is checked again before every tile.
    for (int y = 0; y <= innerH; y += tileH)
        for (int x = 0; x <= innerW; x += tileW)
            if (target.isVisible()) target.paintPicture(pattern, x, y);
}

}  // namespace wex
