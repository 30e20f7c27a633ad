#include <QCoreApplication>

#include "cli/cli_app.h"

int main(int argc, char** argv) {
    // Qt's picture plug-ins (Targa among them) are found through the
    // application object; no display and no bus are needed.
    QCoreApplication app(argc, argv);
    return wex::cli::runCommandLine(argc, argv);
}
