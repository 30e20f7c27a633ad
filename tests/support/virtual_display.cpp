/*
 * Starts an Xvfb server on a display number the server picks itself, and drives windows on that
 * display with xdotool. The constructor learns the display name from the file Xvfb writes, and
 * each later call passes that name in DISPLAY to a child process: xdotool for searching, clicks,
 * keys and geometry, xprop to see whether the window manager has taken over, and the programs
 * started through startProgram. The destructor stops the window manager, when one runs, before the
 * server.
 */
#include "virtual_display.h"

#include <QFile>
#include <QThread>
#include <stdexcept>

#include "private_bus.h"

namespace wex::testing {

QString VirtualDisplay::startProgram(QProcess& program, const QProcessEnvironment& busEnv,
                                     const QString& workDir, const QString& name,
                                     const QString& caption) const {
    // on() replaces the offscreen platform that a bus environment carries with xcb, so the program
    // opens real windows on this display.
    program.setProcessEnvironment(on(busEnv));
    program.setWorkingDirectory(workDir);
    program.start(programExecutable(name));
    // A program that fails to start gives the same empty id as one whose window never appears.
    if (!program.waitForStarted()) return {};
    return waitForWindow(caption);
}

VirtualDisplay::VirtualDisplay() {
    // Xvfb picks a free display number and writes it to the file on fd 3.
    // -noreset: by default the server resets whenever its last client leaves,
    // as each xdotool call does, and a program connecting in that moment is
    // refused.
    const QString numberFile = dir_.filePath("display");
    // Run through sh so that the redirection can point fd 3 at the number file; "$0" is the first
    // argument after the script, numberFile, so the path needs no quoting inside the script, and
    // exec leaves Xvfb itself as the process that terminate reaches.
    xvfb_.setProgram("sh");
    xvfb_.setArguments({"-c",
                        "exec Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp "
                        "3>\"$0\"",
                        numberFile});
    xvfb_.start();
    if (!xvfb_.waitForStarted(5000)) throw std::runtime_error("cannot start Xvfb");
    QFile f(numberFile);
    const bool up = waitFor([&] {
        // The file may not exist yet, or may still be empty; a name of ":" alone (size 1) counts
        // as not yet written, so polling goes on.
        if (!f.open(QIODevice::ReadOnly)) return false;
        name_ = ":" + QString::fromLatin1(f.readAll()).trimmed();
        f.close();
        return name_.size() > 1;
    });
    if (!up) throw std::runtime_error("Xvfb gave no display number");
}

VirtualDisplay::~VirtualDisplay() {
    if (windowManager_.state() != QProcess::NotRunning) {
        windowManager_.terminate();
        if (!windowManager_.waitForFinished(3000)) windowManager_.kill();
        windowManager_.waitForFinished(3000);
    }
    xvfb_.terminate();
    if (!xvfb_.waitForFinished(3000)) xvfb_.kill();
    xvfb_.waitForFinished(3000);
}

QProcessEnvironment VirtualDisplay::on(QProcessEnvironment env) const {
    env.insert("DISPLAY", name_);
    env.insert("QT_QPA_PLATFORM", "xcb");
    return env;
}

QString VirtualDisplay::xdotool(const QStringList& args) const {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", name_);
    p.setProcessEnvironment(env);
    p.start("xdotool", args);
    // Waits up to ten seconds; the result is the trimmed stdout, empty when the call printed
    // nothing.
    p.waitForFinished(10000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

QString VirtualDisplay::waitForWindow(const QString& title, int timeoutMs) const {
    QString id;
    waitFor(
        [&] {
            // xdotool matches the name as a regular expression, so the anchors demand the whole
            // title and any regex characters in a title keep their meaning; only the first id of
            // the output is kept.
            id = xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"})
                     .section('\n', 0, 0);
            return !id.isEmpty();
        },
        timeoutMs);
    // The pause is taken only when a window was found.
    if (!id.isEmpty()) QThread::msleep(300);  // let the window finish mapping and painting
    return id;
}

void VirtualDisplay::click(const QString& window, int x, int y) const {
    xdotool(
        {"mousemove", "--window", window, QString::number(x), QString::number(y), "click", "1"});
    // The pause gives the program time to handle the click before the test goes on.
    QThread::msleep(100);
}

void VirtualDisplay::type(const QString& window, const QString& text) const {
    // --sync waits until the focus has really moved; the window argument is used only for this
    // step.
    xdotool({"windowfocus", "--sync", window});
    // 20 ms between keystrokes.
    xdotool({"type", "--delay", "20", text});
    QThread::msleep(100);
}

void VirtualDisplay::key(const QString& window, const QString& keyName) const {
    xdotool({"windowfocus", "--sync", window});
    xdotool({"key", keyName});
    QThread::msleep(100);
}

void VirtualDisplay::keyDown(const QString& keyName) const {
    // Unlike key(), no focus change and no pause, so the key goes wherever the focus already is.
    xdotool({"keydown", keyName});
}

void VirtualDisplay::keyUp(const QString& keyName) const {
    xdotool({"keyup", keyName});
}

QSize VirtualDisplay::windowSize(const QString& window) const {
    QSize size;
    for (const QString& line : xdotool({"getwindowgeometry", "--shell", window}).split('\n')) {
        // --shell prints KEY=value lines, and mid skips the "WIDTH=" prefix; a missing line leaves
        // that side at QSize's default of -1.
        if (line.startsWith("WIDTH=")) size.setWidth(line.mid(6).toInt());
        if (line.startsWith("HEIGHT=")) size.setHeight(line.mid(7).toInt());
    }
    return size;
}

void VirtualDisplay::startWindowManager() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", name_);
    windowManager_.setProcessEnvironment(env);
    // --sm-disable keeps openbox from looking for a session manager.
    windowManager_.start("openbox", {"--sm-disable"});
    if (!windowManager_.waitForStarted(5000))
        throw std::runtime_error("cannot start openbox (scripts/bootstrap installs it)");
    // It has taken the display once it owns the window manager's selection.
    const bool managing = waitFor([this] {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("DISPLAY", name_);
        p.setProcessEnvironment(e);
        p.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
        p.waitForFinished(5000);
        // xprop prints a window id for this root property only once a window manager has set it,
        // which is taken here as the sign that openbox manages the display.
        return p.readAllStandardOutput().contains("window id");
    });
    if (!managing) throw std::runtime_error("openbox did not take the display");
}

}  // namespace wex::testing
