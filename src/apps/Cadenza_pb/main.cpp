/*
 * Runs the Cadenza_pb program, with startCadenza as its start-up step.
 */
#include "apps/Cadenza_pb/editor_window.h"
#include "frame/startup.h"

int main(int argc, char** argv) {
    return wex::runProgram(argc, argv, "Cadenza_pb", wex::startCadenza);
}
