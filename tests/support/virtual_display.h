// A virtual X display for end-to-end tests that click real program windows,
// and a small driver for those clicks and keys (xdotool). Without a window
// manager unless one is started: programs must work both ways.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

namespace wex::testing {

class VirtualDisplay {
  public:
    VirtualDisplay();  // throws std::runtime_error when Xvfb cannot start
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const QString& name() const { return name_; }
    // env with DISPLAY set to this display and the X platform for Qt.
    QProcessEnvironment on(QProcessEnvironment env) const;

    // The id of the first window whose title is `title`, waiting for it to
    // appear (generously: programs start slowly under the sanitizers); empty
    // when it does not.
    QString waitForWindow(const QString& title, int timeoutMs = 60000) const;
    // A left click at (x, y) in the window's client coordinates.
    void click(const QString& window, int x, int y) const;
    // Types text into whatever has the keyboard focus.
    void type(const QString& window, const QString& text) const;
    void key(const QString& window, const QString& keyName) const;
    // A key held down (the server repeats it) until keyUp, wherever the
    // focus goes meanwhile.
    void keyDown(const QString& keyName) const;
    void keyUp(const QString& keyName) const;
    // The window's outer size on screen.
    QSize windowSize(const QString& window) const;

    // Runs a window manager (openbox) on the display until this is destroyed;
    // throws std::runtime_error when it cannot start.
    void startWindowManager();

    // Starts the suite's program `name` on this display, with the bus of
    // `busEnv`, in `workDir`, and waits for its window titled `caption`: the
    // window's id, empty when none appeared.
    QString startProgram(QProcess& program, const QProcessEnvironment& busEnv,
                         const QString& workDir, const QString& name, const QString& caption) const;

  private:
    QString xdotool(const QStringList& args) const;

    QProcess xvfb_;
    QProcess windowManager_;
    QTemporaryDir dir_;
    QString name_;
};

}  // namespace wex::testing
