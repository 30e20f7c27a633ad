// GIMP image pipes. Besides surviving any bytes, a pipe that is read must be
// written and read again to the same frames: the host exports what it
// imported, each cell the size of the largest.
#include <cstdio>
#include <cstdlib>

#include "formats/format_error.h"
#include "formats/gimp_pipe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace wex::formats;
    const ReadLimits limits{128, int64_t{1} << 22};
    GimpPipe pipe;
    try {
        pipe = decodeGih({data, size}, limits, 0x00336699);
    } catch (const FormatError&) {
        return 0;
    }
    if (pipe.frames.r.xBound() != pipe.cellWidth || pipe.frames.r.yBound() != pipe.cellHeight ||
        static_cast<int64_t>(pipe.frames.r.size()) > limits.maxChannelBytes) {
        std::fprintf(stderr, "a pipe's frames do not have its cells' size or exceed the limits\n");
        std::abort();
    }
    const std::vector<uint8_t> written = encodeGih(pipe.frames, pipe.name);
    const GimpPipe again = decodeGih(written, limits);
    if (!(again.frames == pipe.frames)) {
        std::fprintf(stderr, "a pipe does not read back as itself\n");
        std::abort();
    }
    return 0;
}
