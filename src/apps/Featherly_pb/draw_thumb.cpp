/*
 * Draws the brush's working planes over a checkerboard at preview size. Sample positions are
 * worked out once per axis, so each preview pixel reads one brush pixel through row pointers, with
 * no filtering.
 */
#include "apps/Featherly_pb/draw_thumb.h"

#include <stdexcept>
#include <vector>

#include "pixels/rounding.h"

namespace wex {
namespace {

constexpr int kCheckerSquare = 16;
constexpr int kDarkTone = 128;
constexpr int kLightTone = 190;

// Brush positions sampled along one side. The floor that follows is
// sensitive to the step's precision, so it is fixed: the step single, the
// product double.
std::vector<int32_t> samplePositions(int32_t brushSide, int previewSide) {
    // With brushSide 100 and previewSide 3 the float step is about 33.33, so j = 2 reads position
    // floor(66.67) = 66.
    const auto step = static_cast<float>(static_cast<double>(brushSide) / previewSide);
    std::vector<int32_t> positions(static_cast<size_t>(previewSide));
    for (int j = 0; j < previewSide; ++j)
        positions[static_cast<size_t>(j)] = floorInt(double{step} * j);
    return positions;
}

}  // namespace

QImage DrawThumb(const transparency::BrushStore& brush, int pw, int ph) {
    const PlaneSet& set = brush.working;
    // All four channels (r, g, b, a) are checked before any row is read.
    for (int c = 0; c < 4; ++c)
        if (set.channel(c).xBound() != brush.W || set.channel(c).yBound() != brush.H)
            throw std::invalid_argument(
                "DrawThumb: the working Planes do not have the brush's bounds");
    if (pw <= 0 || ph <= 0) throw std::invalid_argument("DrawThumb: empty preview");

    const std::vector<int32_t> sourceX = samplePositions(brush.W, pw);
    const std::vector<int32_t> sourceY = samplePositions(brush.H, ph);
    QImage thumb(pw, ph, QImage::Format_RGB32);
    for (int i = 0; i < ph; ++i) {
        const int32_t y = sourceY[static_cast<size_t>(i)];
        const uint8_t* r = set.r.row(y);
        const uint8_t* g = set.g.row(y);
        const uint8_t* b = set.b.row(y);
        const uint8_t* a = set.a.row(y);
        auto* out = reinterpret_cast<QRgb*>(thumb.scanLine(i));
        for (int j = 0; j < pw; ++j) {
            const int32_t x = sourceX[static_cast<size_t>(j)];
            // Squares are 16 pixels on a side; (0, 0) and (16, 16) are dark, while (0, 16) is
            // light.
            const bool sameParity = (i / kCheckerSquare) % 2 == (j / kCheckerSquare) % 2;
            // The tone is weighted by the transparency; at a = 0 the pixel is pure checker tone.
            const int backdrop = (sameParity ? kDarkTone : kLightTone) * (255 - a[x]);
            // Integer division truncates. For a = 128, tone 128 and colour 255: (128 × 127 + 255 ×
            // 128) / 255 = 48896 / 255 = 191.
            const auto over = [&](uint8_t colour) { return (backdrop + colour * a[x]) / 255; };
            out[j] = qRgb(over(r[x]), over(g[x]), over(b[x]));
        }
    }
    return thumb;
}

}  // namespace wex
