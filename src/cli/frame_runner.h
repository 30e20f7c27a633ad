// Running a job over the frames of a sequence: on every core where frames
// do not depend on one another, one after another where they do, with only
// a few frames in memory at any time.
#pragma once

#include <functional>

#include "pixels/pixels.h"

namespace wex::cli {

struct RunPlan {
    int frames = 0;
    int workers = 1;             // threads that process frames at once
    bool sequential = false;     // every frame on the calling thread, in order
    bool orderedOutput = false;  // results must be handed on in frame order
};

// Produces frame f's result; `worker` (0..workers - 1) tells which of the
// workers' own states to use, so that no two threads share one.
using FrameWork = std::function<PlaneSet(int frame, int worker)>;
// Takes a result: in frame order when the plan asks for it, otherwise as
// each is done, from any worker's thread.
using FrameDelivery = std::function<void(int frame, PlaneSet&& result)>;
// Called after each delivered frame with the number delivered so far.
using FrameProgress = std::function<void(int delivered)>;

// At most 2 x workers frames are in flight (read, processed, or waiting for
// their turn to be delivered), whatever the number of frames. The first
// exception thrown by a work or delivery call stops the run: no frame is
// started after it, and it is thrown again here once every worker is done.
void runFrames(const RunPlan& plan, const FrameWork& work, const FrameDelivery& deliver,
               const FrameProgress& progress);

}  // namespace wex::cli
