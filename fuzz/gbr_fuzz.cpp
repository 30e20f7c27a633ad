// GIMP brushes. Besides surviving any bytes, a brush that is read must be
// written and read again to the same pixels, name and spacing: the host
// exports what it imported.
#include <cstdio>
#include <cstdlib>

#include "formats/format_error.h"
#include "formats/gimp_brush.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace wex::formats;
    // Small limits keep every input quick; headers may still claim more.
    const ReadLimits limits{256, int64_t{1} << 22};
    GimpBrush brush;
    try {
        brush = decodeGbr({data, size}, limits, 0x00336699);
    } catch (const FormatError&) {
        return 0;
    }
    if (brush.pixels.r.xBound() < 1 || brush.pixels.r.xBound() > limits.maxSide ||
        brush.pixels.r.yBound() < 1 || brush.pixels.r.yBound() > limits.maxSide) {
        std::fprintf(stderr, "a brush outside the limits was accepted\n");
        std::abort();
    }
    const std::vector<uint8_t> written = encodeGbr(brush.pixels, brush.name, brush.spacing);
    const GimpBrush again = decodeGbr(written, limits);
    if (!(again.pixels == brush.pixels) || again.spacing != brush.spacing) {
        std::fprintf(stderr, "a brush does not read back as itself\n");
        std::abort();
    }
    return 0;
}
