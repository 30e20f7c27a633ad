// BMP files, as the host decodes a picture file it has read.
#include "picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return wex::fuzz::decodePicture(data, size, wex::host::ImageKind::Bmp);
}
