// What every picture decoded from outside bytes must be, whatever the bytes
// were: a picture of at least one pixel, within the caller's limit, with
// exactly four bytes for each pixel. Anything else ends the run as a finding.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "host/model/image_files.h"

namespace wex::fuzz {

// The host reads pictures of up to 16384 x 16384 pixels; a lower limit keeps
// each input quick while still letting headers claim sizes far beyond it, so
// the refusals before allocation are exercised as much as the decoding.
inline constexpr int64_t kFuzzMaxPixels = int64_t{1} << 20;

inline int decodePicture(const uint8_t* data, size_t size, host::ImageKind kind) {
    try {
        const codec::RgbaImage image = host::decodeImageBytes({data, size}, kind, kFuzzMaxPixels);
        const int64_t pixels = int64_t{image.width} * image.height;
        if (image.width < 1 || image.height < 1 || pixels > kFuzzMaxPixels ||
            image.pixels.size() != static_cast<size_t>(pixels) * 4) {
            std::fprintf(stderr, "decoded a %d x %d picture holding %zu bytes\n", image.width,
                         image.height, image.pixels.size());
            std::abort();
        }
    } catch (const host::ImageFileError&) {
        // A refusal with a reason is the answer to a file the host cannot read.
    }
    return 0;
}

}  // namespace wex::fuzz
