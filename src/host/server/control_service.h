// The host's control interface "Wexfield.Control" at /Control, for scripts
// and tests: files in and out, prepared dialog answers, the call log.
#pragma once

#include <QDBusContext>
#include <QObject>
#include <QStringList>

#include "automation/recording_host.h"
#include "host/model/host_model.h"

namespace wex::host {

class ControlService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "Wexfield.Control")
  public:
    ControlService(HostModel& model, RecordingHost& log, QObject* parent = nullptr)
        : QObject(parent), model_(model), log_(log) {}

  public slots:
    Q_SCRIPTABLE void LoadPicture(const QString& path);
    Q_SCRIPTABLE void SavePicture(const QString& path);
    Q_SCRIPTABLE void LoadBrush(const QString& path);
    Q_SCRIPTABLE void SaveBrush(const QString& path);
    Q_SCRIPTABLE void LoadAnimBrush(const QStringList& paths);
    Q_SCRIPTABLE int SaveAnimBrush(const QString& pattern);
    Q_SCRIPTABLE void ClearBrush();
    Q_SCRIPTABLE void ClearAnimBrush();
    Q_SCRIPTABLE void SaveForceField(const QString& xPath, const QString& yPath);
    Q_SCRIPTABLE double ForceFieldSettings(double& drag);
    // Files of other applications, the format from the name's suffix.
    Q_SCRIPTABLE void ImportBrush(const QString& path);
    Q_SCRIPTABLE void ExportBrush(const QString& path);
    Q_SCRIPTABLE QString ImportAnimBrush(const QString& path);
    Q_SCRIPTABLE int ExportAnimBrush(const QString& path);
    Q_SCRIPTABLE void ExportForceField(const QString& path);
    Q_SCRIPTABLE void ExportForceFieldWithin(const QString& path, const QString& bounds);
    Q_SCRIPTABLE void SetAnswer(const QString& kind, const QString& value);
    Q_SCRIPTABLE QStringList Messages();
    Q_SCRIPTABLE QStringList CallLog();
    Q_SCRIPTABLE void ClearCallLog();
    // The undo history: Undo and Redo fail when there is no step to take;
    // the names come next-first ("brush from Create fx brush").
    Q_SCRIPTABLE void Undo();
    Q_SCRIPTABLE void Redo();
    Q_SCRIPTABLE QStringList UndoNames();
    Q_SCRIPTABLE QStringList RedoNames();
    Q_SCRIPTABLE void Launch(const QString& program);
    Q_SCRIPTABLE void Quit();

  private:
    // Runs a model call; a failure becomes the D-Bus error reply.
    template <typename F>
    auto guarded(F&& f) -> decltype(f());

    HostModel& model_;
    RecordingHost& log_;
};

}  // namespace wex::host
