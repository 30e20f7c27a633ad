// wexfield-host: the stand-in host of the plug-in suite.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <QApplication>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>

#include "automation/bus_names.h"
#include "automation/host_dispatcher.h"
#include "automation/recording_host.h"
#include "host/model/demo_data.h"
#include "host/model/host_model.h"
#include "host/server/control_service.h"
#include "host/server/peer_calls.h"
#include "host/window/host_window.h"

namespace {

using wex::host::HostModel;

struct Options {
    bool headless = false;
    bool demo = false;
    size_t undoMemory = wex::host::HostHistory::kDefaultLimit;
    QString picture, brush;
    QStringList anim;
    int64_t maxPixels = wex::host::kDefaultMaxPixels;
};

Options parseOptions(const QStringList& args) {
    QCommandLineParser p;
    p.setApplicationDescription("The stand-in host of the Wexfield plug-in suite.");
    p.addHelpOption();
    p.addOption({"headless", "No windows; dialogs are answered through Wexfield.Control."});
    p.addOption({"demo", "Start with the demo picture, brush and animated brush."});
    p.addOption({"picture", "Load the picture buffer from <file>.", "file"});
    p.addOption({"brush", "Load the custom brush from <file>.", "file"});
    p.addOption({"anim", "Load the animated brush from the given files, in order.", "file"});
    p.addOption({"max-pixels",
                 QString("Refuse pictures and brushes of more than <n> pixels (default %1).")
                     .arg(wex::host::kDefaultMaxPixels),
                 "n"});
    p.addOption({"undo-memory",
                 "Memory the undo history may hold, in MiB (default 1024); the oldest steps go "
                 "first.",
                 "MiB"});
    p.addPositionalArgument("frames", "More frame files for --anim.", "[frame...]");
    p.process(args);
    Options o;
    o.headless = p.isSet("headless");
    o.demo = p.isSet("demo");
    if (p.isSet("undo-memory")) {
        bool ok = false;
        const qulonglong mib = p.value("undo-memory").toULongLong(&ok);
        if (!ok || mib > (size_t{1} << 40) >> 20) {
            std::fprintf(stderr, "wexfield-host: --undo-memory takes a number of MiB\n");
            std::exit(2);
        }
        o.undoMemory = static_cast<size_t>(mib) << 20;
    }
    o.picture = p.value("picture");
    o.brush = p.value("brush");
    o.anim = p.values("anim") + (p.isSet("anim") ? p.positionalArguments() : QStringList());
    if (p.isSet("max-pixels")) {
        bool ok = false;
        o.maxPixels = p.value("max-pixels").toLongLong(&ok);
        if (!ok || o.maxPixels < 1) {
            std::fprintf(stderr, "wexfield-host: --max-pixels needs a whole number of 1 or more\n");
            std::exit(2);
        }
    }
    return o;
}

// The host shows a window it was handed once its reply has gone out, centred
// over its own window (a headless host has none: the empty rectangle).
void showForm(QDBusConnection bus, const wex::FormRef& form, const QRect& owner) {
    if (form.service.isEmpty()) return;
    QDBusMessage show =
        QDBusMessage::createMethodCall(form.service, form.path, wex::bus::kFormInterface, "Show");
    show << owner.x() << owner.y() << owner.width() << owner.height();
    QTimer::singleShot(0, [bus, show]() mutable { bus.asyncCall(show); });
}

void printSummary(const HostModel& model) {
    auto size = [](const wex::Plane& p) {
        return p.empty() ? QString("none") : QString("%1 x %2").arg(p.xBound()).arg(p.yBound());
    };
    std::printf(
        "wexfield-host is serving %s on the session bus.\n"
        "  picture:        %s\n"
        "  custom brush:   %s\n"
        "  animated brush: %s\n"
        "Try:\n"
        "  gdbus call --session --dest %s --object-path %s --method %s.Wex_BufferWidth\n"
        "  gdbus call --session --dest %s --object-path %s --method Wexfield.Control.Launch "
        "Gridreel_pb\n",
        wex::bus::kHostService, qPrintable(size(model.picture().r)),
        qPrintable(size(model.brush().r)),
        model.hasAnimBrush() ? qPrintable(QString("%1 frames of %2")
                                              .arg(model.animBrush().r.frames())
                                              .arg(size(model.animBrush().r.framePlane(0))))
                             : "none",
        wex::bus::kHostService, wex::bus::kHostPath, wex::bus::kHostInterface,
        wex::bus::kHostService, wex::bus::kControlPath);
    std::fflush(stdout);
}

// SIGTERM and SIGINT end the event loop cleanly: the handler only writes to
// a pipe, which the event loop watches.
int signalPipe[2] = {-1, -1};

void quitOnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

void installQuitSignals(QObject* parent) {
    if (::pipe2(signalPipe, O_CLOEXEC) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, QCoreApplication::instance(),
                     &QCoreApplication::quit);
    std::signal(SIGTERM, quitOnSignal);
    std::signal(SIGINT, quitOnSignal);
}

// Every array the host keeps that a program sent it stays a mapping of the
// program's memory with a descriptor of its own, and the undo history keeps
// many: the host takes as many descriptors as the system lets it, rather
// than the small default a session starts with.
void raiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace

// Whether any of the options is on the command line. Read before Qt starts:
// a windowed application cannot start without a display.
bool hasOption(int argc, char** argv, std::initializer_list<const char*> options) {
    for (int i = 1; i < argc; ++i)
        for (const char* option : options)
            if (QByteArray(argv[i]) == option) return true;
    return false;
}

int main(int argc, char** argv) {
    raiseDescriptorLimit();
    // Help is printed without a window, so it needs no display either.
    const bool windowless =
        hasOption(argc, argv, {"--headless", "--help", "-h", "-?", "--help-all"});
    std::unique_ptr<QCoreApplication> app;
    if (windowless)
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName("wexfield-host");
    const Options options = parseOptions(app->arguments());

    HostModel model(HostModel::Options{
        .tempFolder = {}, .maxPixels = options.maxPixels, .historyLimit = options.undoMemory});
    try {
        if (options.demo) wex::host::demo::load(model);
        if (!options.picture.isEmpty()) model.loadPicture(options.picture);
        if (!options.brush.isEmpty()) model.loadBrush(options.brush);
        if (!options.anim.isEmpty()) model.loadAnimBrush(options.anim);
        model.clearHistory();  // what the host starts with is no step to undo
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wexfield-host: %s\n", e.what());
        return 2;
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "wexfield-host: no session bus: %s\n",
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    wex::host::FailureReportingHost failures(model, model);
    wex::RecordingHost recorder(failures);
    wex::host::PeerDispatcher dispatcher(model, recorder, bus);
    wex::host::ControlService control(model, recorder);
    std::unique_ptr<wex::host::HostWindow> window;
    if (!options.headless) {
        window = std::make_unique<wex::host::HostWindow>(model);
        window->show();
    }
    model.setFormHandler([bus, w = window.get()](const wex::FormRef& form, int16_t) {
        showForm(bus, form, w ? w->frameGeometry() : QRect());
    });

    // The objects exist before the name does, so whoever sees the name finds them.
    bus.registerVirtualObject(wex::bus::kHostPath, &dispatcher);
    bus.registerObject(wex::bus::kControlPath, &control, QDBusConnection::ExportScriptableSlots);
    if (!bus.registerService(wex::bus::kHostService)) {
        std::fprintf(stderr,
                     "wexfield-host: the name %s is already taken on this bus: another host is "
                     "running.\n",
                     wex::bus::kHostService);
        return 1;
    }
    installQuitSignals(app.get());
    printSummary(model);
    return app->exec();
}
