#include "forcefield/force_field.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "effects/rotate_vector.h"
#include "filterlib/filterlib.h"
#include "filterlib/rows.h"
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

const ValueVectors& valueVectors() {
    static const ValueVectors vectors;
    return vectors;
}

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

// Contour and Slope row by row down a band of the picture. The band may
// start anywhere: the rings fill themselves with what its first row needs,
// the smoothed rows around it and the grey rows around those (two picture
// rows beyond it, clamped), so bands are independent of one another.
class EdgeWalk {
  public:
    EdgeWalk(const Plane& R, const Plane& G, const Plane& B)
        : R_(R),
          G_(G),
          B_(B),
          W_(R.xBound()),
          H_(R.yBound()),
          grey_(W_),
          smoothed_(W_),
          columns_(static_cast<size_t>(W_) + 2) {}

    // Row y (0..H) of both fields, spare elements included: where the
    // picture has no edge responses, its spare column and row, the fields
    // get what the steps give from GX = GY = 128.
    void row(int32_t y, VectorField& ContourField, VectorField& SlopeField) {
        float* out[] = {ContourField.X.row(y), ContourField.Y.row(y), SlopeField.X.row(y),
                        SlopeField.Y.row(y)};
        const int32_t pixels = y < H_ ? W_ : 0;
        if (pixels > 0)
            edgeRow(smoothed(clamped(y - 1)), smoothed(y), smoothed(clamped(y + 1)), W_, out[0],
                    out[1], out[2], out[3]);
        const EdgeVectors none = edgeVectors(0.0f, 0.0f);
        const float spare[] = {none.contourX, none.contourY, none.slopeX, none.slopeY};
        for (int k = 0; k < 4; ++k)
            std::fill(out[k] + pixels, out[k] + W_ + 1, spare[k]);
    }

  private:
    int32_t clamped(int32_t y) const { return std::clamp(y, 0, H_ - 1); }

    const float* grey(int32_t y) {
        return grey_.row(y, [this](int32_t k, float* out) {
            greyRow(R_.row(k), G_.row(k), B_.row(k), W_, out);
        });
    }

    const float* smoothed(int32_t y) {
        return smoothed_.row(y, [this](int32_t k, float* out) {
            smoothRow(grey(clamped(k - 1)), grey(k), grey(clamped(k + 1)), W_, columns_.data(),
                      out);
        });
    }

    const Plane &R_, &G_, &B_;
    int32_t W_, H_;
    RowRing grey_, smoothed_;
    std::vector<float> columns_;
};

// Hue and Value row by row; any row on its own.
class ColourWalk {
  public:
    ColourWalk(const Plane& R, const Plane& G, const Plane& B)
        : R_(R), G_(G), B_(B), hue_(static_cast<size_t>(R.stride())), value_(hue_.size()) {}

    // Row y (0..H) of both fields, spare elements included.
    void row(int32_t y, VectorField& HueField, VectorField& ValueField) {
        const uint8_t* r = R_.row(y);
        const uint8_t* g = G_.row(y);
        const uint8_t* b = B_.row(y);
        const int32_t n = R_.stride();
        filterlib::RGB_To_HSV_Row(r, g, b, n, hue_.data(), value_.data());
        turnUp(hue_.data(), n, HueField.X.row(y), HueField.Y.row(y));
        valueRow(r, g, b, n, valueVectors(), ValueField.X.row(y), ValueField.Y.row(y));
    }

  private:
    const Plane &R_, &G_, &B_;
    std::vector<float> hue_, value_;
};

// Runs band(first, end) over bands of the rows 0..H of a W x H picture's
// fields, spare row included, on the filter library's pool of threads.
template <typename Band>
void inBands(int32_t W, int32_t H, Band&& band) {
    // About the operations one pixel of all four fields takes, against the
    // library's scale of work, so that small pictures stay on this thread.
    constexpr int64_t kWorkPerPixel = 40;
    filterlib::detail::parallelRows(
        int64_t{H} + 1, kWorkPerPixel * (int64_t{W} + 1), [&](int64_t first, int64_t end) {
            band(static_cast<int32_t>(first), static_cast<int32_t>(end));
        });
}

void sizeAll(std::initializer_list<FloatPlane*> tables, int32_t W, int32_t H) {
    for (FloatPlane* table : tables)
        sized(*table, W, H);
}

void requireFieldBounds(const ForceFields& fields, int32_t W, int32_t H) {
    for (const VectorField* field :
         {&fields.ContourField, &fields.SlopeField, &fields.HueField, &fields.ValueField})
        for (const FloatPlane* table : {&field->X, &field->Y})
            if (table->xBound() != W || table->yBound() != H)
                throw std::invalid_argument(
                    "the force field tables do not have the picture's bounds");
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
    sizeAll({&fields.HueField.X, &fields.HueField.Y, &fields.ValueField.X, &fields.ValueField.Y}, W,
            H);
    inBands(W, H, [&](int32_t first, int32_t end) {
        ColourWalk walk(R, G, B);
        for (int32_t y = first; y < end; ++y)
            walk.row(y, fields.HueField, fields.ValueField);
    });
}

void edgeFieldsOfPicture(const Plane& R, const Plane& G, const Plane& B, VectorField& ContourField,
                         VectorField& SlopeField) {
    requireOneSize(R, G, B);
    const int32_t W = R.xBound(), H = R.yBound();
    sizeAll({&ContourField.X, &ContourField.Y, &SlopeField.X, &SlopeField.Y}, W, H);
    inBands(W, H, [&](int32_t first, int32_t end) {
        EdgeWalk walk(R, G, B);
        for (int32_t y = first; y < end; ++y)
            walk.row(y, ContourField, SlopeField);
    });
}

void buildForceFieldRows(const Plane& R, const Plane& G, const Plane& B, ForceFields& fields,
                         int32_t first, int32_t end) {
    requireOneSize(R, G, B);
    const int32_t W = R.xBound(), H = R.yBound();
    requireFieldBounds(fields, W, H);
    if (first < 0 || end > H + 1)
        throw std::invalid_argument("rows " + std::to_string(first) + ".." + std::to_string(end) +
                                    " reach beyond the rows 0.." + std::to_string(H) +
                                    " of the fields");
    // One walk down the band for all four fields: each colour row is read
    // while it is still in the cache.
    EdgeWalk edges(R, G, B);
    ColourWalk colours(R, G, B);
    for (int32_t y = first; y < end; ++y) {
        edges.row(y, fields.ContourField, fields.SlopeField);
        colours.row(y, fields.HueField, fields.ValueField);
    }
}

void BuildForceFields(int32_t W, int32_t H, const Plane& R, const Plane& G, const Plane& B,
                      ForceFields& fields) {
    if (W < 0 || H < 0)
        throw std::invalid_argument("a picture of " + std::to_string(W) + " x " +
                                    std::to_string(H) + " pixels has no force field");
    requireBounds(R, W, H, "red");
    requireOneSize(R, G, B);
    sizeAll(
        {&fields.ContourField.X, &fields.ContourField.Y, &fields.SlopeField.X, &fields.SlopeField.Y,
         &fields.HueField.X, &fields.HueField.Y, &fields.ValueField.X, &fields.ValueField.Y},
        W, H);
    inBands(W, H,
            [&](int32_t first, int32_t end) { buildForceFieldRows(R, G, B, fields, first, end); });
}

ForceFields BuildForceFields(int32_t W, int32_t H, const Plane& R, const Plane& G, const Plane& B) {
    ForceFields fields;
    BuildForceFields(W, H, R, G, B, fields);
    return fields;
}

}  // namespace wex::forcefield
