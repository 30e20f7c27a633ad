#include "timeline/painters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "pixels/rounding.h"
#include "pixels/row_kernel.h"
#include "timeline/column_taps.h"

namespace wex {
namespace {

bool spans(const Plane& p, int32_t W, int32_t H) {
    return p.xBound() >= W && p.yBound() >= H;
}

// The nearest index (ties to even) of position i * step held as a float and
// limited to at most `last`.
int32_t pointSample(int32_t i, double step, int32_t last) {
    float at = static_cast<float>(step * i);
    if (at > static_cast<float>(last)) at = static_cast<float>(last);
    return roundEven(at);
}

// One supersample row from the blends of its two frame rows: t * below +
// (1 - t) * above, rounded to the nearest whole number, ties to even. For 0 <= v <
// 2^51, adding and taking away 1.5 x 2^52 rounds v in the default rounding
// mode, as nearbyint does, and keeps the loop free of library calls.
WEX_ROW_KERNEL
void blendDown(const double* __restrict above, const double* __restrict below, double t,
               int32_t* __restrict out, int32_t n) {
    constexpr double kShift = 6755399441055744.0;
    const double u = 1 - t;
    for (int32_t k = 0; k < n; ++k)
        out[k] = static_cast<int32_t>((t * below[k] + u * above[k] + kShift) - kShift);
}

// The average of each 2 x 2 block of samples of two supersample rows,
// rounded down.
WEX_ROW_KERNEL
void averageBlocks(const int32_t* __restrict above, const int32_t* __restrict below,
                   int32_t* __restrict out, int32_t w) {
    for (int32_t j = 0; j < w; ++j)
        out[j] = (above[2 * j] + above[2 * j + 1] + below[2 * j] + below[2 * j + 1]) / 4;
}

// A row of canvas pixels: each channel's average over the checkerboard grey
// by the alpha A, (average x A + (255 - A) x grey) / 255, rounded down.
WEX_ROW_KERNEL
void composeRow(const std::array<std::vector<int32_t>, 3>& averages, const int32_t* __restrict A,
                const int32_t* __restrict grey, uint32_t* __restrict out, int32_t w) {
    const int32_t* __restrict r = averages[0].data();
    const int32_t* __restrict g = averages[1].data();
    const int32_t* __restrict b = averages[2].data();
    for (int32_t j = 0; j < w; ++j) {
        const int32_t under = (255 - A[j]) * grey[j];
        out[j] = opaqueRgb((r[j] * A[j] + under) / 255, (g[j] * A[j] + under) / 255,
                           (b[j] * A[j] + under) / 255);
    }
}

// The blends across of the last few frame rows, for R, G and B. A supersample
// row needs two frame rows and an output row two supersample rows, so four
// slots hold all an output row needs, and rows shared by neighbouring
// supersample rows are blended once.
class AcrossRows {
  public:
    AcrossRows(const std::array<const Plane*, 3>& planes, const ColumnTaps& columns)
        : planes_(planes), columns_(columns) {
        for (Slot& s : slots_)
            s.values.resize(3 * static_cast<size_t>(columns.size()));
    }

    // Makes frame rows `wanted` (up to four) present.
    void fetch(const int32_t (&wanted)[4]) {
        for (int32_t y : wanted) {
            if (find(y)) continue;
            Slot& free = freeSlot(wanted);
            free.y = y;
            const int32_t n = columns_.size();
            for (int c = 0; c < 3; ++c)
                blendAcross(planes_[c]->row(y), columns_,
                            free.values.data() + static_cast<size_t>(c) * n);
        }
    }

    // Channel c of frame row y, which fetch made present.
    const double* row(int32_t y, int c) const {
        return find(y)->values.data() + static_cast<size_t>(c) * columns_.size();
    }

  private:
    struct Slot {
        int32_t y = -1;
        std::vector<double> values;
    };

    const Slot* find(int32_t y) const {
        for (const Slot& s : slots_)
            if (s.y == y) return &s;
        return nullptr;
    }
    Slot& freeSlot(const int32_t (&wanted)[4]) {
        for (Slot& s : slots_)
            if (std::find(std::begin(wanted), std::end(wanted), s.y) == std::end(wanted)) return s;
        return slots_[0];  // unreachable: four slots, at most four rows wanted
    }

    std::array<const Plane*, 3> planes_;
    const ColumnTaps& columns_;
    Slot slots_[4];
};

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
    // once and the last column and row never are. Each output row works out
    // its two rows of the table where they are needed, without keeping it.
    const float sx = static_cast<float>(static_cast<double>(W) / (2.0 * w));
    const float sy = static_cast<float>(static_cast<double>(H) / (2.0 * h));
    const ColumnTaps columns(2 * w, sx, W);
    std::vector<int32_t> alphaColumn(static_cast<size_t>(w));
    for (int32_t j = 0; j < w; ++j)
        alphaColumn[static_cast<size_t>(j)] = pointSample(j, static_cast<double>(W) / w, W);

    // The checkerboard's greys along a row whose first square is light, and
    // along one whose first square is dark.
    std::array<std::vector<int32_t>, 2> checker;
    for (int k = 0; k < 2; ++k)
        for (int32_t j = 0; j < w; ++j)
            checker[k].push_back(((k == 0) == (j % 32 < 16)) ? 192 : 128);

    AcrossRows across({&result.r, &result.g, &result.b}, columns);
    const size_t n = static_cast<size_t>(2 * w);
    std::vector<int32_t> samples(6 * n);  // upper then lower table row, R, G and B each
    std::array<std::vector<int32_t>, 3> averages;
    for (std::vector<int32_t>& a : averages)
        a.resize(static_cast<size_t>(w));
    std::vector<int32_t> alphas(static_cast<size_t>(w));
    for (int32_t i = 0; i < h; ++i) {
        const Tap upper = tapAt(2 * i, sy, H);
        const Tap lower = tapAt(2 * i + 1, sy, H);
        across.fetch({upper.lo, upper.hi, lower.lo, lower.hi});
        for (int c = 0; c < 3; ++c) {
            int32_t* above = &samples[static_cast<size_t>(c) * n];
            int32_t* below = &samples[static_cast<size_t>(3 + c) * n];
            blendDown(across.row(upper.lo, c), across.row(upper.hi, c), upper.t, above, 2 * w);
            blendDown(across.row(lower.lo, c), across.row(lower.hi, c), lower.t, below, 2 * w);
            averageBlocks(above, below, averages[c].data(), w);
        }
        const uint8_t* alphaRow = sourceAlpha.row(pointSample(i, static_cast<double>(H) / h, H));
        for (int32_t j = 0; j < w; ++j)
            alphas[static_cast<size_t>(j)] = alphaRow[alphaColumn[static_cast<size_t>(j)]];
        composeRow(averages, alphas.data(), checker[i % 32 < 16 ? 0 : 1].data(), canvas.row(i), w);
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

void shadeBack(const PixelView& target, int32_t backColor, int32_t sweep) {
    HighlightBox(target, 0, 0, target.width, target.height, backColor & 0xFF,
                 (backColor >> 8) & 0xFF, (backColor >> 16) & 0xFF, sweep);
}

void paintStrip(const PixelView& strip, int32_t backColor, const FrameStackSet& frames, int32_t W,
                int32_t H, int32_t FrameCount) {
    shadeBack(strip, backColor, 80);
    DrawThumbStrip(strip, frames, W, H, FrameCount);
}

}  // namespace wex
