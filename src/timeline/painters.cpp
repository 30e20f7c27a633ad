#include "timeline/painters.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "pixels/rounding.h"

namespace wex {
namespace {

bool spans(const Plane& p, int32_t W, int32_t H) {
    return p.xBound() >= W && p.yBound() >= H;
}

// Where one coordinate of a supersampled position falls between two pixels
// of the frame: lo <= position < lo + 1, hi the next pixel but at most the
// last, t the weight of hi and u = 1 - t that of lo.
struct Tap {
    int32_t lo;
    int32_t hi;
    double t;
    double u;
};

Tap tapAt(int32_t i, float step, int32_t last) {
    const double f = static_cast<double>(i) * static_cast<double>(step);
    const double floored = std::floor(f);
    // Only a rounding error many times the frame's size could carry the
    // position past the last pixel; keep even that inside the Plane.
    const int32_t lo = std::min(static_cast<int32_t>(floored), last);
    const double t = f - floored;
    return {lo, std::min(lo + 1, last), t, 1 - t};
}

// The nearest index (ties to even) of position i * step held as a float and
// limited to at most `last`.
int32_t pointSample(int32_t i, double step, int32_t last) {
    float at = static_cast<float>(step * i);
    if (at > static_cast<float>(last)) at = static_cast<float>(last);
    return roundEven(at);
}

// Rounds to the nearest whole number, ties to even, for 0 <= v < 2^51: adding
// and taking away 1.5 x 2^52 leaves v rounded in the default rounding mode,
// which is what nearbyint does, without a library call per sample.
int32_t roundSample(double v) {
    constexpr double kShift = 6755399441055744.0;
    return static_cast<int32_t>((v + kShift) - kShift);
}

// The bilinear sample between rows r0 (upper) and r1 of one channel; it lies
// within the range of the four bytes it blends.
[[gnu::always_inline]] inline int32_t bilinear(const uint8_t* r0, const uint8_t* r1, const Tap& row,
                                               const Tap& col) {
    return roundSample(row.t * (col.t * r1[col.hi] + col.u * r1[col.lo]) +
                       row.u * (col.t * r0[col.hi] + col.u * r0[col.lo]));
}

}  // namespace

void HighlightBox(const PixelView& target, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                  int32_t red, int32_t green, int32_t blue, int32_t sweep) {
    if (y1 >= y2) return;
    const int32_t left = std::max(std::min(x1, x2), 0);
    const int32_t right = std::min(std::max(x1, x2), target.width - 1);
    const int32_t top = std::max(y1, 0);
    const int32_t bottom = std::min(y2, target.height - 1);
    const double span = static_cast<double>(y2) - y1;
    for (int32_t y = top; y <= bottom; ++y) {
        const double e = std::fabs(
            std::sin(static_cast<double>(sweep) * (static_cast<double>(y) - y1) / span * 0.01745));
        const auto shade = [e](int32_t c) {
            return clampByte(roundEven((1.0 - e) * c / 2.0 + e * c));
        };
        std::fill(target.row(y) + left, target.row(y) + right + 1,
                  opaqueRgb(shade(red), shade(green), shade(blue)));
    }
}

void ShowThumb(const PixelView& canvas, const PlaneSet& result, const Plane& sourceAlpha, int32_t W,
               int32_t H) {
    const int32_t w = canvas.width, h = canvas.height;
    if (w < 1 || h < 1 || W < 0 || H < 0) return;
    if (!spans(result.r, W, H) || !spans(result.g, W, H) || !spans(result.b, W, H) ||
        !spans(sourceAlpha, W, H))
        return;

    // The supersampled table has 2w + 1 columns and 2h + 1 rows; the output
    // averages columns 2j, 2j + 1 and rows 2i, 2i + 1, so each sample is used
    // once and the last column and row never are. Computing the four samples
    // of each output pixel where they are needed gives the table's values
    // without keeping it.
    const float sx = static_cast<float>(static_cast<double>(W) / (2.0 * w));
    const float sy = static_cast<float>(static_cast<double>(H) / (2.0 * h));
    std::vector<Tap> columns(static_cast<size_t>(2 * w)), rows(static_cast<size_t>(2 * h));
    for (int32_t j = 0; j < 2 * w; ++j)
        columns[static_cast<size_t>(j)] = tapAt(j, sx, W);
    for (int32_t i = 0; i < 2 * h; ++i)
        rows[static_cast<size_t>(i)] = tapAt(i, sy, H);
    std::vector<int32_t> alphaColumn(static_cast<size_t>(w));
    for (int32_t j = 0; j < w; ++j)
        alphaColumn[static_cast<size_t>(j)] = pointSample(j, static_cast<double>(W) / w, W);

    const Plane* planes[3] = {&result.r, &result.g, &result.b};
    for (int32_t i = 0; i < h; ++i) {
        const Tap& upper = rows[static_cast<size_t>(2 * i)];
        const Tap& lower = rows[static_cast<size_t>(2 * i + 1)];
        const uint8_t* rowsOf[3][4];
        for (int c = 0; c < 3; ++c) {
            const Plane& p = *planes[c];
            rowsOf[c][0] = p.row(upper.lo);
            rowsOf[c][1] = p.row(upper.hi);
            rowsOf[c][2] = p.row(lower.lo);
            rowsOf[c][3] = p.row(lower.hi);
        }
        const uint8_t* alphaRow = sourceAlpha.row(pointSample(i, static_cast<double>(H) / h, H));
        const bool lightFirst = i % 32 < 16;
        uint32_t* out = canvas.row(i);
        for (int32_t j = 0; j < w; ++j) {
            const Tap& left = columns[static_cast<size_t>(2 * j)];
            const Tap& right = columns[static_cast<size_t>(2 * j + 1)];
            const int32_t A = alphaRow[alphaColumn[static_cast<size_t>(j)]];
            const int32_t g = (lightFirst == (j % 32 < 16)) ? 192 : 128;
            int32_t out3[3];
            for (int c = 0; c < 3; ++c) {
                const uint8_t* const* r = rowsOf[c];
                const int32_t sum =
                    bilinear(r[0], r[1], upper, left) + bilinear(r[0], r[1], upper, right) +
                    bilinear(r[2], r[3], lower, left) + bilinear(r[2], r[3], lower, right);
                out3[c] = (sum / 4 * A + (255 - A) * g) / 255;
            }
            out[j] = opaqueRgb(out3[0], out3[1], out3[2]);
        }
    }
}

void DrawThumbStrip(const PixelView& strip, const FrameStackSet& frames, int32_t W, int32_t H,
                    int32_t FrameCount) {
    const int32_t n = strip.height;
    if (W <= 0 || H < 0 || n < 1) return;
    int32_t lastX = W, lastY = H, lastFrame = FrameCount - 1;
    for (int c = 0; c < 4; ++c) {
        const FrameStack& s = frames.channel(c);
        lastX = std::min(lastX, s.xBound());
        lastY = std::min(lastY, s.yBound());
        lastFrame = std::min(lastFrame, s.fBound());
    }
    if (lastX < 0 || lastY < 0) return;

    const float fx = static_cast<float>(static_cast<double>(W) / n);
    const float fy = static_cast<float>(static_cast<double>(H) / n);
    std::vector<size_t> offsets(static_cast<size_t>(n));  // of each thumbnail column in a row
    for (int32_t q = 0; q < n; ++q) {
        const int32_t x = std::min(floorInt(static_cast<double>(fx) * q), W);
        offsets[static_cast<size_t>(q)] = static_cast<size_t>(std::min(x, lastX));
    }
    for (int32_t i = 0; i <= lastFrame && int64_t{n} * i < strip.width; ++i) {
        const int32_t left = 48 + n * i;
        const int32_t columns = std::clamp(strip.width - left, 0, n);
        for (int32_t r = 0; r < n; ++r) {
            const int32_t y = std::min(std::min(floorInt(static_cast<double>(r) * fy), H), lastY);
            const uint8_t* R = &frames.r(0, y, i);
            const uint8_t* G = &frames.g(0, y, i);
            const uint8_t* B = &frames.b(0, y, i);
            const uint8_t* A = &frames.a(0, y, i);
            uint32_t* out = strip.row(r) + left;
            for (int32_t q = 0; q < columns; ++q) {
                const size_t x = offsets[static_cast<size_t>(q)];
                if (A[x] != 0) out[q] = opaqueRgb(R[x], G[x], B[x]);
            }
        }
    }
}

void paintStrip(const PixelView& strip, int32_t backColor, const FrameStackSet& frames, int32_t W,
                int32_t H, int32_t FrameCount) {
    HighlightBox(strip, 0, 0, strip.width, strip.height, backColor & 0xFF, (backColor >> 8) & 0xFF,
                 (backColor >> 16) & 0xFF, 80);
    DrawThumbStrip(strip, frames, W, H, FrameCount);
}

}  // namespace wex
