/*
 * Keeps in one place the size checks that readers run before allocating, each throwing FormatError
 * with a reason that quotes the sizes.
 */
#include "formats/format_error.h"

namespace wex::formats {

void checkSides(int64_t width, int64_t height, const ReadLimits& limits, const std::string& what) {
    if (width < 1 || height < 1)
        throw FormatError(what + " is " + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels: a side of 0 holds no picture");
    if (width > limits.maxSide || height > limits.maxSide)
        throw FormatError(what + " is " + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels: each side may be at most " + std::to_string(limits.maxSide));
}

void checkFrames(int64_t width, int64_t height, int64_t frames, const ReadLimits& limits) {
    // One is added to each side to count the spare column and row; 10 frames of 64 x 64 count 65 *
    // 65 * 10 = 42250 bytes against the limit.
    if ((width + 1) * (height + 1) * frames > limits.maxChannelBytes)
        throw FormatError(std::to_string(frames) + " frames of " + std::to_string(width) + " x " +
                          std::to_string(height) +
                          " pixels are more than an animated brush holds (" +
                          std::to_string(limits.maxChannelBytes >> 20) + " MiB per channel)");
}

}  // namespace wex::formats
