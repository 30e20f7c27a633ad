// The main window of a program: a Form that the host is handed and shows.
//
// It follows the window conventions of the suite (a fixed tool window
// without minimise and maximise and out of the task bar, or a resizable
// window), appears centred over the host's window when the host shows it
// (a host without a window: as its placement says), tiles its pattern image, and ends the program
// when it is unloaded and no other window of the program is loaded.
#pragma once

#include <QImage>

#include "forms/form.h"
#include "frame/hand_over.h"

namespace wex {

class HostObject;
class Services;

enum class WindowBorder {
    FixedTool,       // thin title bar with a close box only; not resizable
    Resizable,       // a normal window with minimise and maximise
    FixedNoCaption,  // no title bar at all (the editor's progress window)
};
enum class WindowPlacement { OwnerCentre, ScreenCentre, SystemDefault };

// Applies a border style, a client size in pixels and the suite's font.
void applyWindowConvention(QWidget& window, WindowBorder border, int width, int height);

// Moves the window so it is centred over `owner` (empty: the screen it is on).
void centreWindow(QWidget& window, const QRect& owner);
// Shows the window and brings it to the front (where there is a screen to
// bring it to).
void showInFront(QWidget& window);

class PluginWindow : public Form, public HostedWindow {
    Q_OBJECT
  public:
    PluginWindow(HostObject& host, Services& services, WindowBorder border, int width, int height,
                 WindowPlacement placement);

    HostObject& host() const { return host_; }
    Services& services() const { return services_; }

    // The hidden pattern image that Draw_Pattern tiles; empty unless a
    // picture is put there from outside.
    QImage& patternImage() { return pattern_; }

    // HostedWindow
    void showOverOwner(const QRect& owner) override;
    void prefsCallback() override;
    void drawPattern() override;
    void unloadWindow() override { unload(); }

    // Pen theming of `form` (this window or a second window of the program),
    // with this window's extras.
    virtual void PrefsCallback(Form& form);
    void Draw_Pattern(Form& target);

  protected:
    // What this program colours beyond the common table, always on its
    // main window.
    virtual void themeExtras(const struct InterfacePens&) {}

  private:
    HostObject& host_;
    Services& services_;
    WindowPlacement placement_;
    QImage pattern_;
};

// Ends the event loop once no Form of the program is loaded any more; every
// window that unloads asks again.
void quitWhenNoFormIsLoaded();

}  // namespace wex
