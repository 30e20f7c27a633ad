/*
 * Finds, describes and starts the suite's seven programs. A name must be in programs() before
 * executable() looks for a file or launch() starts one. launch() runs the found executable
 * detached, in the per-user folder that dataFolder() creates, restricts to its owner and fills
 * with the light-effect samples it lacks.
 */
#include "host/server/program_launcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>

namespace wex {

const QStringList& ProgramLauncher::programs() {
    // Built once, on first use, and shared by every later call.
    static const QStringList names = {"Cadenza_pb",  "Driftmap_pm", "Featherly_pb", "Starloom_pb",
                                      "Plainout_px", "Gridreel_pb", "Reelgather_pb"};
    return names;
}

QString ProgramLauncher::title(const QString& program) {
    static const QHash<QString, QString> titles = {{"Cadenza_pb", "Brush timeline editor"},
                                                   {"Driftmap_pm", "ForceField"},
                                                   {"Featherly_pb", "Brush transparency"},
                                                   {"Starloom_pb", "Create fx brush"},
                                                   {"Plainout_px", "Raw Saver"},
                                                   {"Gridreel_pb", "Image array to animated brush"},
                                                   {"Reelgather_pb", "Load brush bmp sequence"}};
    // QHash::value gives an empty QString for a name not in the table.
    return titles.value(program);
}

QString ProgramLauncher::executable(const QString& program) {
    // Only the listed names are looked up, so no other string is ever turned into a path to run.
    if (!programs().contains(program)) return {};
    const QDir here(QCoreApplication::applicationDirPath());
    // The first candidate that is an executable file wins, tried in the order build tree,
    // installed library folder, the host's own folder; the canonical path has symbolic links
    // resolved.
    for (const QString& candidate :
         {here.filePath("../apps/" + program + "/" + program),
          here.filePath("../lib/wexfield/" + program), here.filePath(program)}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable()) return info.canonicalFilePath();
    }
    return {};
}

namespace {

// The light-effect samples: installed beside the host, or in the source tree
// the host was built from.
QString samplesFolder() {
    const QDir here(QCoreApplication::applicationDirPath());
    for (const QString& candidate :
         {here.filePath("../share/wexfield/samples"), QString(WEX_SOURCE_SAMPLES)})
        if (QFileInfo(candidate).isDir()) return QFileInfo(candidate).canonicalFilePath();
    return {};
}

// Copies the samples the folder does not have yet; a user's own edits of a
// sample are kept.
void seedSamples(const QString& folder) {
    const QString source = samplesFolder();
    if (source.isEmpty()) return;
    // Only top-level files matching *.lfs are seeded.
    for (const QFileInfo& f : QDir(source).entryInfoList({"*.lfs"}, QDir::Files)) {
        const QString target = QDir(folder).filePath(f.fileName());
        // An existing file of the same name is left as it is, even when it differs from the
        // sample.
        if (!QFileInfo::exists(target)) QFile::copy(f.filePath(), target);
    }
}

}  // namespace

QString ProgramLauncher::dataFolder() {
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/wexfield";
    QDir().mkpath(folder);
    // Owner read, write and search are set on every call, also for a folder that already existed.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    seedSamples(folder);
    return folder;
}

QString ProgramLauncher::launch(const QString& program) {
    if (!programs().contains(program))
        return QString("\"%1\" is not one of the suite's programs (%2)")
            .arg(program, programs().join(", "));
    // Each launch calls dataFolder() again, so a deleted sample is copied back before the program
    // starts; the program is given no arguments.
    const QString exe = executable(program);
    if (exe.isEmpty()) return QString("the program %1 is not installed").arg(program);
    // The child inherits the host's environment, so it talks to this host's bus.
    if (!QProcess::startDetached(exe, {}, dataFolder())) return QString("cannot start %1").arg(exe);
    return {};
}

}  // namespace wex
