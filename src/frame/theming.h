// Giving program windows the look of the host's interface.
//
// Pen theming asks the host for its interface pens and colours the window
// and its controls by kind; settings theming (the force-field panel's form)
// reads the host's stored interface settings instead. Both visit the
// controls in the window's order and skip, control by control, whatever a
// control cannot take: a control without a property keeps that part of its
// look and still gets the others.
#pragma once

#include <QImage>
#include <QSettings>
#include <functional>
#include <memory>

#include "automation/host_object.h"

namespace wex {

class Form;
class Canvas;

struct InterfacePens {
    int32_t background = 0;
    int32_t outline = 0;
    int32_t text = 0;
    int32_t textbackground = 0;
    int32_t trim = 0;
};

// The five pens, asked in the order background, outline, text,
// textbackground, trim.
InterfacePens askInterfacePens(HostObject& host);

// The slider's bar colour under pen theming, fixed whatever the pens.
inline constexpr int32_t kSliderBarColour = 0xEEEEEE;

// Colours `form` and its controls from the host's pens, then runs the main
// window's extras with the pens. A failure to colour the window itself
// reaches the caller; failures on controls are skipped.
void PrefsCallback(Form& form, HostObject& host,
                   const std::function<void(const InterfacePens&)>& extras = {});

// The host's stored interface settings (application "wexfield", section
// "Startup"). A value that is absent, or not a whole 32-bit number, takes its
// default.
struct InterfaceSettings {
    int32_t Shine_Color = 0xE0E0E0;
    int32_t Shadow_Color = 0x202020;
    int32_t Button_Fill_Color = 0xC0C0C0;
    int32_t Scroll_Fill_Color = 0x9E958F;
    int32_t Scroll_Bar_Color = 0xFFFFFF;
    int32_t Textbox_Fill_Color = 0x665555;
    int32_t Textbox_Text_Color = 0x88EEFF;
    int32_t Special_Tool_Color = 0xC1BEC9;
    int32_t Special_Setting_Color = 0xC5C5B6;
    int32_t Special_Action_Color = 0xB5BFBD;
    int32_t Borderless_Buttons = 0;
    int32_t Borderless_Scrollers = 0;
    // Read in the same pass; nothing is coloured with them.
    int32_t Half_Shine_Color = 0xC0C0C0;
    int32_t Half_Shadow_Color = 0x707070;
    int32_t Tab_Highlight_Color = 0xD0F4FF;
    int32_t Ruler_Color = 0xB8E8FA;
    int32_t Special_Backdrop_Color = 0x9E958F;
    int32_t Borderless_Strings = 0;
    int32_t Borderless_Tabs = 0;

    static InterfaceSettings read(QSettings& store);
};

// The per-user settings store: INI under the user's config folder.
std::unique_ptr<QSettings> openInterfaceSettings();

// The window background of settings theming, fixed rather than a setting.
inline constexpr int32_t kSettingsWindowColour = 0x9E958F;

// Colours `form` from stored settings (the force-field panel's form).
void PrefsCallback(Form& form, const InterfaceSettings& settings);

// Tiles the pattern over the target's client area from its top-left corner,
// while the target is visible. An empty pattern paints nothing.
void Draw_Pattern(Canvas& target, const QImage& pattern);

}  // namespace wex
