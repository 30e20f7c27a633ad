// A minimal program on the plug-in frame: its start-up hands over one window.
// The end-to-end tests drive it against a real host.
#include <QDBusConnection>
#include <cstdio>

#include "forms/services.h"
#include "frame/plugin_window.h"
#include "frame/startup.h"

namespace {

class ProbeWindow : public wex::PluginWindow {
  public:
    using PluginWindow::PluginWindow;

    void showOverOwner(const QRect& owner) override {
        PluginWindow::showOverOwner(owner);
        std::printf("shown %dx%d\n", width(), height());
        std::fflush(stdout);
    }

  protected:
    void onLoad() override { PrefsCallback(*this); }
};

}  // namespace

int main(int argc, char** argv) {
    return wex::runProgram(argc, argv, "frame_probe", [](wex::HostObject& host, wex::Services& s) {
        auto* window = new ProbeWindow(host, s, wex::WindowBorder::FixedTool, 251, 163,
                                       wex::WindowPlacement::OwnerCentre);
        window->setCaption("Probe");
        window->setAttribute(Qt::WA_DeleteOnClose);
        std::printf("bus name %s\n", qPrintable(QDBusConnection::sessionBus().baseService()));
        std::fflush(stdout);
        wex::handOver(host, *window, "Probe", window);
        return true;
    });
}
