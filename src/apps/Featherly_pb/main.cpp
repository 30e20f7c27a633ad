/*
 * Runs the Featherly_pb program, with startFeatherly as its start-up step.
 */
#include "apps/Featherly_pb/transparency_window.h"
#include "frame/startup.h"

int main(int argc, char** argv) {
    return wex::runProgram(argc, argv, "Featherly_pb", wex::startFeatherly);
}
