#include "frame/startup.h"

#include <QApplication>
#include <QWidget>
#include <cstdio>

#include "forms/font.h"
#include "forms/qt_services.h"
#include "frame/host_binding.h"

namespace wex {
namespace {

// On a platform without a screen nobody can answer a dialog: messages go to
// standard error and requests are cancelled, so a program run by scripts and
// tests never waits for a click.
class HeadlessServices : public QtServices {
  public:
    void messageBox(const QString& text, MessageKind, const QString&) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    QString requestSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString requestFolder(const QString&, const QString&) override { return {}; }
};

bool hasScreen() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

}  // namespace

bool runGuarded(Services& services, const std::function<void()>& operation) {
    try {
        operation();
        return true;
    } catch (const HostClosed&) {
        // The program is about to end and says why then (runProgram); a
        // message about the call that found the host gone would only confuse.
        return false;
    } catch (const std::exception& e) {
        services.messageBox(QString::fromUtf8(e.what()));
        return false;
    }
}

bool FetchBrush(HostObject& host, int32_t& width, int32_t& height, PlaneSet& working,
                PlaneSet& backup) {
    width = host.Wex_GetBrushWidth();
    height = host.Wex_GetBrushHeight();
    if (width == 0) {
        host.Wex_MessageBox("No brush");
        return false;
    }
    working.r = host.Wex_GetBrushRBuffer();
    working.g = host.Wex_GetBrushGBuffer();
    working.b = host.Wex_GetBrushBBuffer();
    working.a = host.Wex_GetBrushABuffer();
    backup.r = host.Wex_GetBrushRBuffer();
    backup.g = host.Wex_GetBrushGBuffer();
    backup.b = host.Wex_GetBrushBBuffer();
    backup.a = host.Wex_GetBrushABuffer();
    return true;
}

void RejectLetterKey(int16_t& keyCode) {
    const int16_t c = keyCode;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) keyCode = 0;
}

int runProgram(int argc, char** argv, const QString& name, const StartupRoutine& startup) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(name);
    QApplication::setFont(formFont());
    // Windows end the program themselves (quitWhenNoFormIsLoaded): a hidden
    // main window must not count as closed.
    QApplication::setQuitOnLastWindowClosed(false);
    std::unique_ptr<DBusHostObject> host = createHostObject();
    if (!host) return 1;
    std::unique_ptr<Services> services =
        hasScreen() ? std::make_unique<QtServices>() : std::make_unique<HeadlessServices>();
    // No window may stay open without its host.
    auto endWithoutHost = [&] {
        services->messageBox(hostClosedText(name), MessageKind::Plain, name);
        return 1;
    };
    host->onHostClosed([&] { QCoreApplication::exit(endWithoutHost()); });
    try {
        if (!startup(*host, *services)) return 0;
    } catch (const HostClosed&) {
        return endWithoutHost();
    } catch (const std::exception& e) {
        services->messageBox(QString::fromUtf8(e.what()), MessageKind::Plain, name);
        return 1;
    }
    return app.exec();
}

}  // namespace wex
