// The picture the force-field benchmarks share.
#pragma once

#include "pixels/pixels.h"

namespace wex::bench {

struct BenchPicture {
    int32_t W, H;
    PlaneSet planes;
};

// 3840 x 2160, made once: soft plasma-like colour clouds with a few hard-edged
// shapes and a little grain, the kind of picture the force field is made from.
const BenchPicture& uhdPicture();

#ifdef WEX_BENCH_OPENCV
// OpenCV doing the comparable work on the same picture, one thread.
void registerOpenCvRun();
#endif

}  // namespace wex::bench
