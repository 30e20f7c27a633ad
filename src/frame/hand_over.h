// Handing a program's main window to the host.
//
// The program exports its window on its own bus connection ("Wexfield.Form":
// Show, PrefsCallback, Draw_Pattern, Unload) and passes the object path with
// Wex_SendFormObject. The host replies first and then calls Show with its own
// window geometry, so the window appears centred over its owner. A program
// never shows its main window by itself.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QRect>
#include <QString>

#include "automation/host_object.h"

namespace wex {

// What the host may ask of a window it was handed.
class HostedWindow {
  public:
    virtual ~HostedWindow() = default;
    // Shows the window centred over the owner's geometry (an empty rectangle:
    // the owner has no window, so centre on the screen).
    virtual void showOverOwner(const QRect& owner) = 0;
    virtual void prefsCallback() = 0;
    virtual void drawPattern() = 0;
    virtual void unloadWindow() = 0;
};

// The window's object on the bus; calls arrive on the window thread.
class WindowExport : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "Wexfield.Form")
  public:
    WindowExport(HostedWindow& window, QObject* parent = nullptr)
        : QObject(parent), window_(window) {}

  public slots:
    Q_SCRIPTABLE void Show(int x, int y, int width, int height);
    Q_SCRIPTABLE void PrefsCallback();
    Q_SCRIPTABLE void Draw_Pattern();
    Q_SCRIPTABLE void Unload();

  private:
    HostedWindow& window_;
};

// Windows of this process that a host living in the same process can reach
// by path (tests run the host model in-process).
class LocalWindows {
  public:
    static void add(const QString& path, HostedWindow* window);
    static void remove(const QString& path);
    static HostedWindow* find(const QString& path);
};

// Exports the window at /Forms/<name> (and in LocalWindows) and returns the
// reference to pass to Wex_SendFormObject. The export lives as long as
// `owner`.
FormRef exportWindow(HostedWindow& window, const QString& name, QObject* owner,
                     QDBusConnection bus = QDBusConnection::sessionBus());

// Wex_SendFormObject(window, 0) after exporting it.
void handOver(HostObject& host, HostedWindow& window, const QString& name, QObject* owner);

}  // namespace wex
