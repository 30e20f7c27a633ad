#include "forcefield/force_field.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "effects/rotate_vector.h"
#include "filterlib/filterlib.h"
#include "forcefield/up_vectors.h"

namespace wex::forcefield {
namespace {

// GX and GY carry +128 so that "no edge" reads 128, as in the host's bytes.
constexpr float kEdgeOffset = 128.0f;
constexpr float kEdgeScale = 128.0f;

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

}  // namespace

void makeGreyMap(const Plane& R, const Plane& G, const Plane& B, FloatPlane& GreyMap) {
    requireOneSize(R, G, B);
    sized(GreyMap, R.xBound(), R.yBound());
    const uint8_t* r = R.data();
    const uint8_t* g = G.data();
    const uint8_t* b = B.data();
    float* out = GreyMap.data();
    for (size_t i = 0, n = GreyMap.size(); i < n; ++i)
        out[i] = static_cast<float>((r[i] + g[i] + b[i]) / 3);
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
    const auto limit = [](float v) { return std::clamp(v, -kEdgeScale, kEdgeScale); };
    for (size_t i = 0, n = SlopeField.X.size(); i < n; ++i) {
        const float gx = sx[i] - kEdgeOffset;
        const float gy = sy[i] - kEdgeOffset;
        cx[i] = limit(gy) / kEdgeScale;
        cy[i] = -limit(gx) / kEdgeScale;
        sx[i] = gx / kEdgeScale;
        sy[i] = gy / kEdgeScale;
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

void BuildForceFields(int32_t W, int32_t H, const Plane& R, const Plane& G, const Plane& B,
                      ForceFields& fields) {
    if (W < 0 || H < 0)
        throw std::invalid_argument("a picture of " + std::to_string(W) + " x " +
                                    std::to_string(H) + " pixels has no force field");
    requireBounds(R, W, H, "red");
    requireOneSize(R, G, B);
    // Each table whose work is done takes a later one's place: the grey
    // lives in the slope's X table as GX will, the smoothed grey in the
    // contour's X, and GX and GY become the slope in place.
    EdgeResponses edges{std::move(fields.SlopeField.X), std::move(fields.SlopeField.Y)};
    FloatPlane smoothed = std::move(fields.ContourField.X);
    makeGreyMap(R, G, B, edges.GX);
    smoothGrey(edges.GX, smoothed);
    edgeResponses(smoothed, edges);
    fields.ContourField.X = std::move(smoothed);
    edgeFields(std::move(edges), fields.ContourField, fields.SlopeField);
    colourFields(R, G, B, fields);
}

ForceFields BuildForceFields(int32_t W, int32_t H, const Plane& R, const Plane& G, const Plane& B) {
    ForceFields fields;
    BuildForceFields(W, H, R, G, B, fields);
    return fields;
}

}  // namespace wex::forcefield
