#include "forcefield/force_field.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "effects/rotate_vector.h"
#include "filterlib/filterlib.h"
#include "forcefield/up_vectors.h"
#include "pixels/row_kernel.h"

namespace wex::forcefield {
namespace {

// GX and GY carry +128 so that "no edge" reads 128, as in the host's bytes.
constexpr float kEdgeOffset = 128.0f;
constexpr float kEdgeScale = 128.0f;

float greyOf(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<float>((r + g + b) / 3);
}

// Contour and Slope of one pixel from its plain Sobel responses.
struct EdgeVectors {
    float contourX, contourY, slopeX, slopeY;
};

EdgeVectors edgeVectors(float gx, float gy) {
    const auto limit = [](float v) { return std::clamp(v, -kEdgeScale, kEdgeScale); };
    return {limit(gy) / kEdgeScale, -limit(gx) / kEdgeScale, gx / kEdgeScale, gy / kEdgeScale};
}

// The table `plane` with bounds (W, H): the one it is when it has them,
// else a new one, not zeroed (every step writes every element).
FloatPlane& sized(FloatPlane& plane, int32_t W, int32_t H) {
    if (plane.xBound() != W || plane.yBound() != H) plane.reshapeForOverwrite(W, H);
    return plane;
}

FloatPlane& sizedLike(FloatPlane& plane, const FloatPlane& like) {
    return sized(plane, like.xBound(), like.yBound());
}

void fillSpare(FloatPlane& plane, float value) {
    const int32_t W = plane.xBound(), H = plane.yBound();
    for (int32_t y = 0; y < H; ++y)
        plane(W, y) = value;
    std::fill_n(plane.row(H), plane.stride(), value);
}

// The picture part of dst; the library leaves the spare elements alone.
void convolve(const FloatPlane& src, FloatPlane& dst, const std::array<float, 9>& k, float div,
              int32_t bias) {
    sizedLike(dst, src);
    filterlib::ConvolveF(src.data(), dst.data(), src.xBound(), src.yBound(), k[0], k[1], k[2], k[3],
                         k[4], k[5], k[6], k[7], k[8], div, bias);
}

// (0, 1) turned by each value's angle, v x 360 degrees: v is the colour's
// largest channel taken as a float, so there is one vector per byte.
struct ValueVectors {
    std::array<float, 256> x, y;

    ValueVectors() {
        for (int32_t byte = 0; byte < 256; ++byte) {
            x[byte] = 0.0f;
            y[byte] = 1.0f;
            RotateVector(static_cast<float>(byte / 255.0) * 360.0f, x[byte], y[byte]);
        }
    }
};

// The value vectors of a row of colours: the vector of each colour's
// largest channel.
void valueRow(const uint8_t* __restrict r, const uint8_t* __restrict g, const uint8_t* __restrict b,
              int32_t n, const ValueVectors& values, float* __restrict vx, float* __restrict vy) {
    const float* __restrict x = values.x.data();
    const float* __restrict y = values.y.data();
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t largest = std::max({r[i], g[i], b[i]});
        vx[i] = x[largest];
        vy[i] = y[largest];
    }
}

void requireBounds(const Plane& p, int32_t W, int32_t H, const char* name) {
    if (p.xBound() != W || p.yBound() != H)
        throw std::invalid_argument(std::string("the picture's ") + name + " plane has bounds (" +
                                    std::to_string(p.xBound()) + ", " + std::to_string(p.yBound()) +
                                    ") instead of (" + std::to_string(W) + ", " +
                                    std::to_string(H) + ")");
}

void requireOneSize(const Plane& R, const Plane& G, const Plane& B) {
    requireBounds(G, R.xBound(), R.yBound(), "green");
    requireBounds(B, R.xBound(), R.yBound(), "blue");
}

// The walk below makes Contour and Slope straight from the colour planes,
// keeping the grey, its smoothing and the edge responses in a few rows that
// stay in cache. It sums in another order than the library's convolution,
// and gives the same floats: the grey is a whole number up to 255, so every
// sum of the smoothing is a whole number up to 4080 and every sum of the
// Sobel responses a multiple of 1/16 below 1024 in size; floats hold all of
// them exactly, so each sum is exact whatever its order, and a difference of
// two equal sums is +0 as GX - 128 is where there is no edge.

// A grey row widened by one clamped pixel on each side: out[x + 1] is the
// grey of pixel x, out[0] and out[W + 1] repeat the end pixels.
WEX_ROW_KERNEL
void greyRow(const uint8_t* __restrict r, const uint8_t* __restrict g, const uint8_t* __restrict b,
             int32_t W, float* __restrict out) {
    for (int32_t x = 0; x < W; ++x)
        out[x + 1] = greyOf(r[x], g[x], b[x]);
    out[0] = out[1];
    out[W + 1] = out[W];
}

// The row of the grey under 1 2 1 / 2 4 2 / 1 2 1, divided by 16, from the
// widened grey rows around it, widened the same way; `columns` is scratch.
WEX_ROW_KERNEL
void smoothRow(const float* __restrict up, const float* __restrict mid,
               const float* __restrict down, int32_t W, float* __restrict columns,
               float* __restrict out) {
    for (int32_t i = 0; i < W + 2; ++i)
        columns[i] = up[i] + 2.0f * mid[i] + down[i];
    for (int32_t x = 0; x < W; ++x)
        out[x + 1] = (columns[x] + 2.0f * columns[x + 1] + columns[x + 2]) * 0.0625f;
    out[0] = out[1];
    out[W + 1] = out[W];
}

// Contour and Slope of a picture row from the widened smoothed rows around it.
WEX_ROW_KERNEL
void edgeRow(const float* __restrict up, const float* __restrict mid, const float* __restrict down,
             int32_t W, float* __restrict cx, float* __restrict cy, float* __restrict sx,
             float* __restrict sy) {
    for (int32_t x = 0; x < W; ++x) {
        const float gx =
            (up[x + 2] + 2.0f * mid[x + 2] + down[x + 2]) - (up[x] + 2.0f * mid[x] + down[x]);
        const float gy =
            (down[x] + 2.0f * down[x + 1] + down[x + 2]) - (up[x] + 2.0f * up[x + 1] + up[x + 2]);
        const EdgeVectors v = edgeVectors(gx, gy);
        cx[x] = v.contourX;
        cy[x] = v.contourY;
        sx[x] = v.slopeX;
        sy[x] = v.slopeY;
    }
}

// Three widened rows, each known by the picture row it holds: a walk down
// the picture asks for rows y - 1, y and y + 1 (clamped), and makes each once.
class RowRing {
  public:
    explicit RowRing(int32_t W) : width_(static_cast<size_t>(W) + 2), rows_(3 * width_) {}

    // Row y, made by make(y, row) unless held already.
    template <typename Make>
    const float* row(int32_t y, Make&& make) {
        const auto slot = static_cast<size_t>(y % 3);
        float* r = rows_.data() + slot * width_;
        if (held_[slot] != y) {
            make(y, r);
            held_[slot] = y;
        }
        return r;
    }

  private:
    size_t width_;
    std::vector<float> rows_;
    std::array<int32_t, 3> held_{-1, -1, -1};
};

// Where the picture has no edge responses, its spare column in rows above
// fromRow and every element from that row on, the fields get what the steps
// give from GX = GY = 128.
void fillSpareEdges(VectorField& ContourField, VectorField& SlopeField, int32_t fromRow) {
    const EdgeVectors none = edgeVectors(0.0f, 0.0f);
    const int32_t W = SlopeField.X.xBound();
    const std::pair<FloatPlane*, float> tables[] = {{&ContourField.X, none.contourX},
                                                    {&ContourField.Y, none.contourY},
                                                    {&SlopeField.X, none.slopeX},
                                                    {&SlopeField.Y, none.slopeY}};
    for (auto [table, value] : tables) {
        for (int32_t y = 0; y < fromRow; ++y)
            (*table)(W, y) = value;
        std::fill(table->row(fromRow), table->data() + table->size(), value);
    }
}

}  // namespace

void makeGreyMap(const Plane& R, const Plane& G, const Plane& B, FloatPlane& GreyMap) {
    requireOneSize(R, G, B);
    sized(GreyMap, R.xBound(), R.yBound());
    const uint8_t* r = R.data();
    const uint8_t* g = G.data();
    const uint8_t* b = B.data();
    float* out = GreyMap.data();
    for (size_t i = 0, n = GreyMap.size(); i < n; ++i)
        out[i] = greyOf(r[i], g[i], b[i]);
}

void smoothGrey(const FloatPlane& GreyMap, FloatPlane& smoothedGrey) {
    // Beyond the picture nothing is smoothed: the spare elements keep the grey.
    convolve(GreyMap, smoothedGrey, {1, 2, 1, 2, 4, 2, 1, 2, 1}, 16, 0);
    const int32_t W = GreyMap.xBound(), H = GreyMap.yBound();
    for (int32_t y = 0; y < H; ++y)
        smoothedGrey(W, y) = GreyMap(W, y);
    std::copy_n(GreyMap.row(H), GreyMap.stride(), smoothedGrey.row(H));
}

void edgeResponses(const FloatPlane& smoothedGrey, EdgeResponses& edges) {
    constexpr auto bias = static_cast<int32_t>(kEdgeOffset);
    convolve(smoothedGrey, edges.GX, {-1, 0, 1, -2, 0, 2, -1, 0, 1}, 1, bias);
    convolve(smoothedGrey, edges.GY, {-1, -2, -1, 0, 0, 0, 1, 2, 1}, 1, bias);
    fillSpare(edges.GX, kEdgeOffset);
    fillSpare(edges.GY, kEdgeOffset);
}

void edgeFields(EdgeResponses&& edges, VectorField& ContourField, VectorField& SlopeField) {
    float* __restrict cx = sizedLike(ContourField.X, edges.GX).data();
    float* __restrict cy = sizedLike(ContourField.Y, edges.GX).data();
    SlopeField = {std::move(edges.GX), std::move(edges.GY)};
    float* __restrict sx = SlopeField.X.data();
    float* __restrict sy = SlopeField.Y.data();
    for (size_t i = 0, n = SlopeField.X.size(); i < n; ++i) {
        const EdgeVectors v = edgeVectors(sx[i] - kEdgeOffset, sy[i] - kEdgeOffset);
        cx[i] = v.contourX;
        cy[i] = v.contourY;
        sx[i] = v.slopeX;
        sy[i] = v.slopeY;
    }
}

void colourFields(const Plane& R, const Plane& G, const Plane& B, ForceFields& fields) {
    requireOneSize(R, G, B);
    const int32_t W = R.xBound(), H = R.yBound();
    for (FloatPlane* p :
         {&fields.HueField.X, &fields.HueField.Y, &fields.ValueField.X, &fields.ValueField.Y})
        sized(*p, W, H);
    const ValueVectors values;
    const int32_t n = R.stride();
    std::vector<float> hue(static_cast<size_t>(n)), value(static_cast<size_t>(n));
    for (int32_t y = 0; y <= H; ++y) {
        const uint8_t* r = R.row(y);
        const uint8_t* g = G.row(y);
        const uint8_t* b = B.row(y);
        filterlib::RGB_To_HSV_Row(r, g, b, n, hue.data(), value.data());
        turnUp(hue.data(), n, fields.HueField.X.row(y), fields.HueField.Y.row(y));
        valueRow(r, g, b, n, values, fields.ValueField.X.row(y), fields.ValueField.Y.row(y));
    }
}

void edgeFieldsOfPicture(const Plane& R, const Plane& G, const Plane& B, VectorField& ContourField,
                         VectorField& SlopeField) {
    requireOneSize(R, G, B);
    const int32_t W = R.xBound(), H = R.yBound();
    for (FloatPlane* p : {&ContourField.X, &ContourField.Y, &SlopeField.X, &SlopeField.Y})
        sized(*p, W, H);
    if (W == 0 || H == 0) {
        fillSpareEdges(ContourField, SlopeField, 0);
        return;
    }
    RowRing grey(W), smoothed(W);
    std::vector<float> columns(static_cast<size_t>(W) + 2);
    const auto clamped = [H](int32_t y) { return std::clamp(y, 0, H - 1); };
    const auto makeGrey = [&](int32_t y, float* out) {
        greyRow(R.row(y), G.row(y), B.row(y), W, out);
    };
    const auto makeSmoothed = [&](int32_t y, float* out) {
        smoothRow(grey.row(clamped(y - 1), makeGrey), grey.row(y, makeGrey),
                  grey.row(clamped(y + 1), makeGrey), W, columns.data(), out);
    };
    for (int32_t y = 0; y < H; ++y)
        edgeRow(smoothed.row(clamped(y - 1), makeSmoothed), smoothed.row(y, makeSmoothed),
                smoothed.row(clamped(y + 1), makeSmoothed), W, ContourField.X.row(y),
                ContourField.Y.row(y), SlopeField.X.row(y), SlopeField.Y.row(y));
    fillSpareEdges(ContourField, SlopeField, H);
}

void BuildForceFields(int32_t W, int32_t H, const Plane& R, const Plane& G, const Plane& B,
                      ForceFields& fields) {
    if (W < 0 || H < 0)
        throw std::invalid_argument("a picture of " + std::to_string(W) + " x " +
                                    std::to_string(H) + " pixels has no force field");
    requireBounds(R, W, H, "red");
    edgeFieldsOfPicture(R, G, B, fields.ContourField, fields.SlopeField);
    colourFields(R, G, B, fields);
}

ForceFields BuildForceFields(int32_t W, int32_t H, const Plane& R, const Plane& G, const Plane& B) {
    ForceFields fields;
    BuildForceFields(W, H, R, G, B, fields);
    return fields;
}

}  // namespace wex::forcefield
