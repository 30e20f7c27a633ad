/*
 * Writes a stack of RGBA frames as a lossless, endlessly looping animated WebP, and reads such a
 * file back into a stack with each frame's delay. Encoding packs each frame into interleaved
 * bytes, adds it at a timestamp that grows by one fixed delay per frame, closes with an empty
 * frame that ends the last one, and assembles the file. Decoding first checks the canvas and frame
 * count against the limits, and only then lets the decoder build its canvas. It copies every
 * composed canvas into the stack.
 */
#include "formats/animated_webp.h"

#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <memory>
#include <string>

namespace wex::formats {
namespace {

// These deleters let unique_ptr free the libwebp objects on every way out, including the throws
// below.
struct EncoderDeleter {
    void operator()(WebPAnimEncoder* e) const { WebPAnimEncoderDelete(e); }
};
struct DecoderDeleter {
    void operator()(WebPAnimDecoder* d) const { WebPAnimDecoderDelete(d); }
};
struct DemuxDeleter {
    void operator()(WebPDemuxer* d) const { WebPDemuxDelete(d); }
};

// Frees the picture's memory however the import ends.
class Picture {
  public:
    // WebPPictureInit fails only when the library's version does not fit the headers.
    Picture() {
        if (!WebPPictureInit(&p_)) throw FormatError("libwebp does not match its headers");
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    ~Picture() { WebPPictureFree(&p_); }
    WebPPicture* get() { return &p_; }

  private:
    WebPPicture p_;
};

// Frame f as w x h x 4 bytes, row by row, in channel order 0..3, which fits the stride w * 4
// passed to WebPPictureImportRGBA.
std::vector<uint8_t> interleavedFrame(const FrameStackSet& frames, int32_t f) {
    const int32_t w = frames.r.xBound(), h = frames.r.yBound();
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    uint8_t* out = rgba.data();
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
                *out++ = frames.channel(c)(x, y, f);
    return rgba;
}

std::string encoderFailure(WebPAnimEncoder* encoder) {
    const char* why = WebPAnimEncoderGetError(encoder);
    // The encoder's own message is added only when it gives a non-empty one.
    return std::string("the WebP encoder failed") + (why && *why ? std::string(": ") + why : "");
}

}  // namespace

std::vector<uint8_t> encodeAnimatedWebp(const FrameStackSet& frames, int32_t frameDelayMs) {
    if (frames.r.empty() || frames.r.xBound() < 1 || frames.r.yBound() < 1)
        throw FormatError("there is no animated brush to write");
    const int32_t w = frames.r.xBound(), h = frames.r.yBound();
    if (w > kMaxWebpSide || h > kMaxWebpSide)
        throw FormatError("WebP pictures have sides of at most " + std::to_string(kMaxWebpSide) +
                          " pixels; the animated brush is " + std::to_string(w) + " x " +
                          std::to_string(h));
    // A delay below 1 ms would stop the timestamps from growing.
    if (frameDelayMs < 1) throw FormatError("a frame must show for at least 1 ms");

    WebPAnimEncoderOptions options;
    WebPConfig config;
    if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&config))
        throw FormatError("libwebp does not match its headers");
    // A loop count of 0 means the animation repeats without end.
    options.anim_params.loop_count = 0;
    options.anim_params.bgcolor = 0x00000000;  // transparent
    config.lossless = 1;
    // With exact set, lossless encoding keeps the colour of fully transparent pixels instead of
    // changing it.
    config.exact = 1;
    const std::unique_ptr<WebPAnimEncoder, EncoderDeleter> encoder(
        WebPAnimEncoderNew(w, h, &options));
    if (!encoder) throw FormatError("the WebP encoder could not start (out of memory?)");

    // Three frames at 100 ms are added at 0, 100 and 200. The closing add at 300 gives the last
    // frame its 100 ms.
    int timestamp = 0;
    for (int32_t f = 0; f < frames.r.frames(); ++f, timestamp += frameDelayMs) {
        Picture picture;
        picture.get()->use_argb = 1;
        picture.get()->width = w;
        picture.get()->height = h;
        const std::vector<uint8_t> rgba = interleavedFrame(frames, f);
        if (!WebPPictureImportRGBA(picture.get(), rgba.data(), w * 4) ||
            !WebPAnimEncoderAdd(encoder.get(), picture.get(), timestamp, &config))
            throw FormatError(encoderFailure(encoder.get()));
    }
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAdd(encoder.get(), nullptr, timestamp, nullptr) ||
        !WebPAnimEncoderAssemble(encoder.get(), &data))
        throw FormatError(encoderFailure(encoder.get()));
    // The bytes are copied out because data belongs to libwebp and is freed just after.
    std::vector<uint8_t> out(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    return out;
}

WebpAnimation decodeAnimatedWebp(std::span<const uint8_t> bytes, const ReadLimits& limits) {
    const WebPData data{bytes.data(), bytes.size()};
    // The canvas and frame count are checked before the decoder makes its canvas.
    {
        // Scoping the demuxer to this block frees it before the decoder is made.
        const std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemux(&data));
        if (!demux) throw FormatError("this is not a WebP file, or it is damaged");
        const auto w = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH);
        const auto h = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT);
        checkSides(w, h, limits, "the animation");
        checkFrames(w, h, WebPDemuxGetI(demux.get(), WEBP_FF_FRAME_COUNT), limits);
    }
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        throw FormatError("libwebp does not match its headers");
    // MODE_RGBA gives the canvas in the channel order 0..3 that the stack uses.
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    const std::unique_ptr<WebPAnimDecoder, DecoderDeleter> decoder(
        WebPAnimDecoderNew(&data, &options));
    WebPAnimInfo info;
    if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info) || info.frame_count < 1)
        throw FormatError("this WebP file cannot be decoded");
    const auto w = static_cast<int32_t>(info.canvas_width);
    const auto h = static_cast<int32_t>(info.canvas_height);
    WebpAnimation anim{
        FrameStackSet(w, h, static_cast<int32_t>(info.frame_count) - 1), {}, info.loop_count};
    int previous = 0;
    for (int32_t f = 0; f < anim.frames.r.frames(); ++f) {
        uint8_t* canvas = nullptr;
        int timestamp = 0;
        // The canvas is the decoder's whole composed picture, and it stays valid until the next
        // call.
        if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp))
            throw FormatError("frame " + std::to_string(f + 1) + " of the WebP file is damaged");
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c)
                    anim.frames.channel(c)(x, y, f) = *canvas++;
        // Each timestamp is when its frame ends, so durations of 100 and 150 ms come back as 100
        // and 250, and the differences give 100 and 150.
        anim.delaysMs.push_back(timestamp - previous);
        previous = timestamp;
    }
    return anim;
}

}  // namespace wex::formats
