// Starting the suite's programs from the host.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace wex {

class ProgramLauncher {
  public:
    // The seven programs, by executable name.
    static const QStringList& programs();
    // The caption of a program's main window ("Create fx brush" for
    // Starloom_pb); empty for a name that is not one of the programs.
    static QString title(const QString& program);

    // The executable of a program: beside the host in the build tree
    // (../apps/<Name>/<Name>) or installed (../lib/wexfield/<Name>); empty
    // when neither exists.
    static QString executable(const QString& program);

    // The per-user folder the programs run in; created (owner-only) if
    // missing, and given the light-effect samples it does not have yet.
    static QString dataFolder();

    // Starts a program as its own process on the host's bus, in the data
    // folder. Returns an empty string on success, otherwise the reason.
    static QString launch(const QString& program);
};

}  // namespace wex
