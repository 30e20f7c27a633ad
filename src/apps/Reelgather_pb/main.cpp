#include "apps/Reelgather_pb/sequence_window.h"
#include "frame/startup.h"

// Runs the Reelgather_pb program, with startReelgather creating its window.
int main(int argc, char** argv) {
    return wex::runProgram(argc, argv, "Reelgather_pb", wex::startReelgather);
}
