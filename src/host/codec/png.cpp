/*
 * Decodes a PNG through libpng into 8-bit RGBA rows handed to a RowSink. decodePng wraps the file
 * in a ByteReader that libpng pulls from through readBytes. PngReader owns libpng's read and info
 * structures. Its decode reads the header and checks the picture's size against the limit and
 * against the data left, then sets up the RGBA conversion and passes the rows on. The span
 * overload collects those rows into an RgbaImage through an ImageSink.
 */
#include "host/codec/png.h"

#include <png.h>

#include <cstring>
#include <memory>
#include <string>

#include "host/codec/byte_io.h"

namespace wex::codec {
namespace {

// Deflate's best ratio is about 1032 to 1: a file cannot hold more pixel bytes.
constexpr int64_t kMostDeflateRatio = 1032;

// libpng's failures become CodecErrors; the exception passes through libpng,
// whose state is only destroyed afterwards.
[[noreturn]] void fail(png_structp, png_const_charp message) {
    throw CodecError(message);
}
void ignoreWarning(png_structp, png_const_charp) {}

// libpng's read callback: the io pointer is the ByteReader given to png_set_read_fn, so that
// reader must outlive the PngReader.
void readBytes(png_structp png, png_bytep out, size_t n) {
    auto* in = static_cast<ByteReader*>(png_get_io_ptr(png));
    const auto bytes = in->bytes(n);
    std::memcpy(out, bytes.data(), n);
}

class PngReader {
  public:
    explicit PngReader(ByteReader& in) {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, ignoreWarning);
        if (png_ == nullptr) throw CodecError("cannot start the PNG reader");
        info_ = png_create_info_struct(png_);
        if (info_ == nullptr) {
            // A constructor that throws runs no destructor, so the read struct made above is freed
            // here.
            png_destroy_read_struct(&png_, nullptr, nullptr);
            throw CodecError("cannot start the PNG reader");
        }
        png_set_read_fn(png_, &in, readBytes);
    }
    ~PngReader() { png_destroy_read_struct(&png_, &info_, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    void decode(ByteReader& in, RowSink& sink, int64_t maxPixels) {
        png_read_info(png_, info_);
        const int64_t w = png_get_image_width(png_, info_);
        const int64_t h = png_get_image_height(png_, info_);
        checkPictureSize(w, h, maxPixels);
        // Row bytes as stored, before toRgba's transforms, plus one filter byte per row. For 1000
        // x 1000 8-bit RGB that is 3001 x 1000 = 3001000 bytes, which needs at least 2908 bytes of
        // data left, since 2907 x 1032 is only 3000024.
        const int64_t stored = static_cast<int64_t>(png_get_rowbytes(png_, info_) + 1) * h;
        if (stored > static_cast<int64_t>(in.remaining()) * kMostDeflateRatio)
            throw CodecError("PNG data of " + std::to_string(in.remaining()) +
                             " bytes cannot describe " + std::to_string(w) + " x " +
                             std::to_string(h) + " pixels");
        // The transforms must be set before png_read_update_info so that rows come out at 4 bytes
        // a pixel, the size of the row buffer below.
        toRgba();
        // 1 for a plain file, 7 for an Adam7 interlaced one.
        const int passes = png_set_interlace_handling(png_);
        png_read_update_info(png_, info_);
        sink.begin(static_cast<int32_t>(w), static_cast<int32_t>(h));
        if (passes == 1) {
            std::vector<uint8_t> row(static_cast<size_t>(w) * 4);
            for (int64_t y = 0; y < h; ++y) {
                png_read_row(png_, row.data(), nullptr);
                sink.row(static_cast<int32_t>(y), row.data());
            }
        } else {
            // Each pass adds pixels to every row: the rows stay until the last.
            RgbaImage image(w, h);
            for (int pass = 0; pass < passes; ++pass)
                for (int32_t y = 0; y < image.height; ++y)
                    png_read_row(png_, image.pixel(0, y), nullptr);
            for (int32_t y = 0; y < image.height; ++y)
                sink.row(y, image.pixel(0, y));
        }
        // false: no alpha check is made here, unlike in the Targa reader's Placer.
        sink.end(false);
    }

  private:
    // Every colour type to 8-bit red, green, blue, alpha.
    void toRgba() {
        const int type = png_get_color_type(png_, info_);
        png_set_expand(png_);  // palettes, low-bit grey, a transparent colour
        png_set_scale_16(png_);
        if ((type & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png_);
        const bool alpha =
            (type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png_, info_, PNG_INFO_tRNS) != 0;
        if (!alpha) png_set_filler(png_, 0xFF, PNG_FILLER_AFTER);
    }

    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

}  // namespace

void decodePng(ByteSource& file, RowSink& sink, int64_t maxPixels) {
    ByteReader in(file);
    // The reader is declared after in, so it is destroyed before the ByteReader its callback reads
    // from.
    PngReader reader(in);
    reader.decode(in, sink, maxPixels);
}

RgbaImage decodePng(std::span<const uint8_t> file, int64_t maxPixels) {
    MemorySource source(file);
    ImageSink sink;
    decodePng(source, sink, maxPixels);
    return sink.take();
}

}  // namespace wex::codec
