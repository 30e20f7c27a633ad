/*
 * Serves the host model's file, brush, force-field, answer, call-log, undo and launch operations
 * as D-Bus slots. Most slots wrap one model or exchange-file call in guarded, which turns a
 * HostError or std::exception into an error reply to the D-Bus caller. Undo, Redo and Launch turn
 * a failure result into the same kind of reply. The read-only slots and ForceFieldSettings call
 * straight through. Every slot shares the HostModel and RecordingHost passed to the constructor.
 */
#include "host/server/control_service.h"

#include <QCoreApplication>
#include <QTimer>

#include "automation/bus_names.h"
#include "host/model/exchange_files.h"
#include "host/server/program_launcher.h"

namespace wex::host {

// Returns f's result, or a value-initialised one (0, an empty QString, or nothing for void) when f
// throws one of the two caught types. The error reply goes out only for calls that arrived over
// D-Bus, so a direct C++ caller just gets the default value. Exceptions of any other type pass
// through.
template <typename F>
auto ControlService::guarded(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const HostError& e) {
        if (calledFromDBus()) sendErrorReply(bus::kErrorFailed, e.reason());
    } catch (const std::exception& e) {
        if (calledFromDBus()) sendErrorReply(bus::kErrorFailed, QString::fromUtf8(e.what()));
    }
    return decltype(f())();
}

void ControlService::LoadPicture(const QString& path) {
    guarded([&] { model_.loadPicture(path); });
}
void ControlService::SavePicture(const QString& path) {
    guarded([&] { model_.savePicture(path); });
}
void ControlService::LoadBrush(const QString& path) {
    guarded([&] { model_.loadBrush(path); });
}
void ControlService::SaveBrush(const QString& path) {
    guarded([&] { model_.saveBrush(path); });
}
void ControlService::LoadAnimBrush(const QStringList& paths) {
    guarded([&] { model_.loadAnimBrush(paths); });
}
int ControlService::SaveAnimBrush(const QString& pattern) {
    return guarded([&] { return model_.saveAnimBrush(pattern); });
}
void ControlService::ClearBrush() {
    guarded([&] { model_.clearBrush(); });
}
void ControlService::ClearAnimBrush() {
    guarded([&] { model_.clearAnimBrush(); });
}
void ControlService::SaveForceField(const QString& xPath, const QString& yPath) {
    guarded([&] { model_.saveForceField(xPath, yPath); });
}
// The power comes back as the return value and the drag through the reference, which QtDBus sends
// back as a second out argument.
double ControlService::ForceFieldSettings(double& drag) {
    const auto s = model_.forceFieldSettings();
    drag = s.drag;
    return s.power;
}
void ControlService::ImportBrush(const QString& path) {
    guarded([&] { importBrush(model_, path); });
}
void ControlService::ExportBrush(const QString& path) {
    guarded([&] { exportBrush(model_, path); });
}
QString ControlService::ImportAnimBrush(const QString& path) {
    return guarded([&] { return importAnimBrush(model_, path); });
}
int ControlService::ExportAnimBrush(const QString& path) {
    return guarded([&] { return exportAnimBrush(model_, path); });
}
void ControlService::ExportForceField(const QString& path) {
    guarded([&] { exportForceField(model_, path); });
}
void ControlService::ExportForceFieldWithin(const QString& path, const QString& bounds) {
    guarded([&] { exportForceField(model_, path, readFieldBounds(bounds)); });
}
void ControlService::SetAnswer(const QString& kind, const QString& value) {
    guarded([&] { model_.setAnswer(kind, value); });
}
QStringList ControlService::Messages() {
    return model_.messages();
}
QStringList ControlService::CallLog() {
    return log_.calls();
}
void ControlService::ClearCallLog() {
    log_.clear();
}

// model_.undo() returns false when there is no step to take; that case becomes an error reply only
// for D-Bus callers.
void ControlService::Undo() {
    if (!model_.undo() && calledFromDBus())
        sendErrorReply(bus::kErrorFailed, QStringLiteral("Undo: there is nothing to undo"));
}
void ControlService::Redo() {
    if (!model_.redo() && calledFromDBus())
        sendErrorReply(bus::kErrorFailed, QStringLiteral("Redo: there is nothing to redo"));
}
QStringList ControlService::UndoNames() {
    return model_.undoNames();
}
QStringList ControlService::RedoNames() {
    return model_.redoNames();
}

// ProgramLauncher::launch returns an empty string on success, so only a non-empty reason becomes
// an error reply.
void ControlService::Launch(const QString& program) {
    const QString failure = ProgramLauncher::launch(program);
    if (!failure.isEmpty() && calledFromDBus()) sendErrorReply(bus::kErrorFailed, failure);
}

// The zero-delay timer fires only once control is back in the event loop, after this slot has
// returned.
void ControlService::Quit() {
    // Reply first, then leave the event loop.
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
}

}  // namespace wex::host
