#include "apps/Gridreel_pb/grid_window.h"
#include "frame/startup.h"

// Runs the Gridreel_pb program, with startGridreel creating its window.
int main(int argc, char** argv) {
    return wex::runProgram(argc, argv, "Gridreel_pb", wex::startGridreel);
}
