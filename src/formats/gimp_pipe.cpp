/*
 * Reads a .gih pipe into one frame per cell and writes one back. decodeGih reads the two text
 * lines with nextLine and checks every cell's header through readGbrHeader before allocating
 * anything. It then sizes the frames to the largest cell and copies each cell, centred, into its
 * frame. Writing runs the other way: gihHead builds the two lines, and encodeGih appends each
 * frame as a .gbr with appendGbrFrame.
 */
#include "formats/gimp_pipe.h"

#include <algorithm>
#include <charconv>

namespace wex::formats {
namespace {

// The smallest brush a cell can be: a version 1 header and one grey pixel.
constexpr size_t kSmallestCell = 21;

// The line starting at `from`, without its end; `from` moves past the newline.
std::string_view nextLine(std::span<const uint8_t> bytes, size_t& from, const char* which) {
    const auto begin = bytes.begin() + static_cast<ptrdiff_t>(from);
    const auto end = std::find(begin, bytes.end(), uint8_t{'\n'});
    if (end == bytes.end())
        throw FormatError(std::string("this is not a GIMP image pipe: its ") + which +
                          " line has no end");
    from = static_cast<size_t>(end - bytes.begin()) + 1;
    std::string_view line(reinterpret_cast<const char*>(bytes.data()) + (begin - bytes.begin()),
                          static_cast<size_t>(end - begin));
    // A CRLF file's line loses its carriage return, so names and counts read the same either way.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

std::string cellError(size_t cell, const std::string& reason) {
    // Cells are numbered from 1 for the user: index 0 reads as "cell 1: ...".
    return "cell " + std::to_string(cell + 1) + ": " + reason;
}

}  // namespace

GimpPipe decodeGih(std::span<const uint8_t> bytes, const ReadLimits& limits, uint32_t colour) {
    GimpPipe pipe;
    size_t at = 0;
    pipe.name = std::string(nextLine(bytes, at, "name"));
    const std::string_view second = nextLine(bytes, at, "second");
    int64_t count = 0;
    const auto [end, ec] = std::from_chars(second.data(), second.data() + second.size(), count);
    // The parameters after the count only say how a painter picks cells;
    // the frames are the cells in file order whatever they say.
    const bool wordEnds = end == second.data() + second.size() || *end == ' ' || *end == '\t';
    if (ec != std::errc() || count < 1 || !wordEnds)
        throw FormatError(
            "this is not a GIMP image pipe: the second line does not start with "
            "a number of cells");
    // Every cell takes some bytes, so a count the rest of the file cannot hold
    // is refused before anything is made for it.
    const auto cells = static_cast<size_t>(count);
    if (cells > (bytes.size() - at) / kSmallestCell)
        throw FormatError("the pipe names " + std::to_string(count) +
                          " cells, but the file is too short to hold them");

    std::vector<GbrHeader> headers;
    for (size_t c = 0; c < cells; ++c) {
        // When the cells run out exactly at the end of the file, the user sees the count mismatch
        // instead of a header message.
        if (at >= bytes.size())
            throw FormatError("the pipe names " + std::to_string(cells) +
                              " cells, the file holds " + std::to_string(c));
        try {
            headers.push_back(readGbrHeader(bytes, at, limits));
        } catch (const FormatError& e) {
            throw FormatError(cellError(c, e.what()));
        }
        // The next cell starts right after this cell's pixels.
        at = headers.back().end;
    }
    for (const GbrHeader& h : headers) {
        pipe.cellWidth = std::max(pipe.cellWidth, h.width);
        pipe.cellHeight = std::max(pipe.cellHeight, h.height);
    }
    // All headers are read before the limit check and the allocation, so a bad later cell fails
    // before any frame memory is made.
    checkFrames(pipe.cellWidth, pipe.cellHeight, static_cast<int64_t>(cells), limits);

    pipe.frames = FrameStackSet(pipe.cellWidth, pipe.cellHeight, static_cast<int32_t>(cells - 1));
    FrameStackSet& f = pipe.frames;
    for (size_t c = 0; c < cells; ++c) {
        const GbrHeader& h = headers[c];
        const auto frame = static_cast<int32_t>(c);
        pipe.cellsResized |= h.width != pipe.cellWidth || h.height != pipe.cellHeight;
        // Smaller cells are centred with the odd pixel going right or down: a 7-wide cell in 10
        // columns starts at column 1 and leaves 2 to its right.
        copyGbrPixels(bytes, h,
                      {{f.r.frame(frame), f.g.frame(frame), f.b.frame(frame), f.a.frame(frame)},
                       f.r.stride(),
                       (pipe.cellWidth - h.width) / 2,
                       (pipe.cellHeight - h.height) / 2},
                      colour);
    }
    return pipe;
}

std::string_view gihName(std::string_view name) {
    // The name is cut at the first CR or LF, so it cannot break the pipe's first line.
    return name.substr(0, std::min(name.find_first_of("\r\n"), name.size()));
}

std::string gihHead(std::string_view name, int32_t cells, int32_t cellWidth, int32_t cellHeight,
                    uint32_t spacing) {
    const std::string n = std::to_string(cells);
    return std::string(gihName(name)) + "\n" + n + " ncells:" + n +
           " cellwidth:" + std::to_string(cellWidth) + " cellheight:" + std::to_string(cellHeight) +
           " step:" + std::to_string(spacing) +
           " dim:1 cols:1 rows:1 placement:constant rank0:" + n + " sel0:incremental\n";
}

std::vector<uint8_t> encodeGih(const FrameStackSet& frames, std::string_view name,
                               uint32_t spacing) {
    if (frames.r.empty() || frames.r.xBound() < 1 || frames.r.yBound() < 1)
        throw FormatError("there is no animated brush to write");
    const std::string head =
        gihHead(name, frames.r.frames(), frames.r.xBound(), frames.r.yBound(), spacing);
    std::vector<uint8_t> out(head.begin(), head.end());
    for (int32_t f = 0; f < frames.r.frames(); ++f)
        appendGbrFrame(out, frames, f, gihName(name), spacing);
    return out;
}

}  // namespace wex::formats
