#include "frame/plugin_window.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

#include "forms/font.h"
#include "frame/theming.h"

namespace wex {

void applyWindowConvention(QWidget& window, WindowBorder border, int width, int height) {
    window.setFont(formFont());
    switch (border) {
        case WindowBorder::FixedTool:
            window.setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                  Qt::WindowCloseButtonHint);
            window.setFixedSize(width, height);
            break;
        case WindowBorder::FixedNoCaption:
            window.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
            window.setFixedSize(width, height);
            break;
        case WindowBorder::Resizable:
            window.setWindowFlags(Qt::Window);
            window.resize(width, height);
            break;
    }
}

void centreWindow(QWidget& window, const QRect& owner) {
    QRect area = owner;
    if (area.isEmpty()) {
        const QScreen* screen =
            window.screen() ? window.screen() : QGuiApplication::primaryScreen();
        if (!screen) return;
        area = screen->availableGeometry();
    }
    const QSize size = window.frameGeometry().size();
    window.move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

void showInFront(QWidget& window) {
    window.show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        window.raise();
        window.activateWindow();
    }
}

PluginWindow::PluginWindow(HostObject& host, Services& services, WindowBorder border, int width,
                           int height, WindowPlacement placement)
    : host_(host), services_(services), placement_(placement) {
    applyWindowConvention(*this, border, width, height);
    connect(this, &Form::unloaded, this, [] { quitWhenNoFormIsLoaded(); });
}

void PluginWindow::showOverOwner(const QRect& owner) {
    // Over the host's window whenever it has one, whatever the program's own
    // placement: without a window manager nothing else places a window, and
    // it opened in the screen's corner, away from the host.
    if (!owner.isEmpty())
        centreWindow(*this, owner);
    else if (placement_ != WindowPlacement::SystemDefault)
        centreWindow(*this, {});
    showInFront(*this);
}

void PluginWindow::prefsCallback() {
    PrefsCallback(*this);
}

void PluginWindow::drawPattern() {
    Draw_Pattern(*this);
}

void PluginWindow::PrefsCallback(Form& form) {
    wex::PrefsCallback(form, host_, [this](const InterfacePens& pens) { themeExtras(pens); });
}

void PluginWindow::Draw_Pattern(Form& target) {
    wex::Draw_Pattern(*target.canvas(), pattern_);
}

void quitWhenNoFormIsLoaded() {
    // Asked after the event that unloaded the window, so that a window
    // unloading another one (the editor and its progress window) is counted
    // once both are gone.
    QTimer::singleShot(0, qApp, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<Form*>(w); form && form->isLoaded()) return;
        QCoreApplication::quit();
    });
}

}  // namespace wex
