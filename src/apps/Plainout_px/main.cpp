#include "apps/Plainout_px/raw_saver_window.h"
#include "frame/startup.h"

// Runs the Plainout_px program, with startPlainout creating its window.
int main(int argc, char** argv) {
    return wex::runProgram(argc, argv, "Plainout_px", wex::startPlainout);
}
