/*
 * Turns the three number boxes of a grid cut into a checked request and copies the picture's cells
 * into frame stacks. readGridRequest must succeed before cutGrid is called, because cutGrid
 * divides by nx and ny and sizes its stacks from n without checking them again. Cells are taken
 * row by row, and each frame is copied channel by channel.
 */
#include "utilities/grid_cutter.h"

#include <cctype>
#include <charconv>
#include <cstring>

namespace wex {
namespace {

const char* const kNxBox = "Number of images x";
const char* const kNyBox = "Number of images y";
const char* const kNBox = "Total images";

std::string quoted(const char* box) {
    return std::string("\"") + box + "\"";
}

std::string trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

}  // namespace

std::optional<int32_t> parseWholeNumber(const std::string& text) {
    std::string t = trimmed(text);
    // std::from_chars does not accept a leading plus sign, so one is removed here; a minus sign is
    // left in, and readGridRequest refuses the negative value through its check against 1.
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    if (t.empty()) return std::nullopt;
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // Out-of-range text fails with an error code, and trailing characters such as "3x" leave end
    // short of the text's end; both give nothing.
    if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return v;
}

std::variant<GridRequest, std::string> readGridRequest(const std::string& nxText,
                                                       const std::string& nyText,
                                                       const std::string& nText, int32_t width,
                                                       int32_t height) {
    const std::pair<const char*, const std::string*> boxes[] = {
        {kNxBox, &nxText}, {kNyBox, &nyText}, {kNBox, &nText}};
    int32_t values[3] = {};
    for (int i = 0; i < 3; ++i) {
        const std::string& text = *boxes[i].second;
        const auto v = parseWholeNumber(text);
        if (!v) {
            if (trimmed(text).empty()) return "Enter a number in " + quoted(boxes[i].first) + ".";
            return quoted(boxes[i].first) + " must be a whole number, not \"" + text + "\".";
        }
        if (*v < 1) return quoted(boxes[i].first) + " must be 1 or more.";
        values[i] = *v;
    }
    const GridRequest r{values[0], values[1], values[2]};
    // Widened to 64 bits so that nx × ny cannot overflow; 3 × 2 cells allow at most 6 images.
    if (static_cast<int64_t>(r.n) > static_cast<int64_t>(r.nx) * r.ny)
        return std::string("Invalid # of images");
    // Integer division: a 10-pixel-wide picture cut into 20 columns gives 10 / 20 = 0, so the
    // request is refused.
    if (width / r.nx < 1 || height / r.ny < 1)
        return "The picture is " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels: a grid of " + std::to_string(r.nx) + " x " + std::to_string(r.ny) +
               " images leaves cells smaller than one pixel. Use fewer images across or down.";
    return r;
}

void PickupBrush(const PlaneSet& picture, FrameStackSet& frames, int32_t x0, int32_t y0, int32_t cw,
                 int32_t ch, int32_t frame) {
    for (int c = 0; c < 4; ++c) {
        const Plane& src = picture.channel(c);
        FrameStack& dst = frames.channel(c);
        for (int32_t r = 0; r < ch; ++r)
            std::memcpy(&dst(0, r, frame), &src(x0, y0 + r), static_cast<size_t>(cw));
    }
}

FrameStackSet cutGrid(const PlaneSet& picture, int32_t width, int32_t height,
                      const GridRequest& request) {
    const int32_t cw = width / request.nx;
    const int32_t ch = height / request.ny;
    FrameStackSet frames(cw, ch, request.n - 1);
    int32_t k = 0;
    for (int32_t i = 0; i < request.ny; ++i)
        for (int32_t j = 0; j < request.nx; ++j, ++k)
            if (k <= request.n - 1) PickupBrush(picture, frames, j * cw, i * ch, cw, ch, k);
    return frames;
}

}  // namespace wex
