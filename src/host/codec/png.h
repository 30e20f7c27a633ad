// PNG files read row by row (conventions in host/codec/image.h).
//
// Every PNG colour type and depth is read: palettes (with transparency),
// grey of 1 to 16 bits, grey with alpha, RGB and RGBA of 8 and 16 bits, a
// transparent colour; interlaced files too. The pixels come out as Qt's reader
// gives them: palettes, low-bit grey and a transparent colour expanded to
// RGBA, 16-bit channels rounded to 8 bits (value / 257), no gamma or colour
// profile applied.
//
// Through libpng rather than Qt's reader because Qt decodes only into a whole
// QImage of its own: a large picture would be in memory twice, as that image
// and as its caller's layout. Here a non-interlaced file passes one row at a
// time.
#pragma once

#include "host/codec/image.h"

namespace wex::codec {

void decodePng(ByteSource& file, RowSink& sink, int64_t maxPixels = kMaxPixels);
RgbaImage decodePng(std::span<const uint8_t> file, int64_t maxPixels = kMaxPixels);

}  // namespace wex::codec
