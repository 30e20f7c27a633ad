/*
 * Runs the Driftmap_pm program, with startDriftmap as its start-up step.
 */
#include "apps/Driftmap_pm/force_field_window.h"
#include "frame/startup.h"

int main(int argc, char** argv) {
    return wex::runProgram(argc, argv, "Driftmap_pm", wex::startDriftmap);
}
