/*
 * Hands the command line and startStarloom to runProgram and returns its result.
 */
#include "apps/Starloom_pb/fx_brush_window.h"
#include "frame/startup.h"

int main(int argc, char** argv) {
    return wex::runProgram(argc, argv, "Starloom_pb", wex::startStarloom);
}
