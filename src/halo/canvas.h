// What the layer painters share: the light canvas they add to, the time of
// the frame, and the mapping from pixels to a layer's own coordinates.
#pragma once

#include "halo/layers.h"
#include "halo/noise.h"
#include "halo/render.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stop_token>
#include <utility>
#include <vector>

namespace wex::halo {

inline constexpr double kTau = 2 * std::numbers::pi;

// Below this width in pixels a line or dot would fall between pixel centres
// and flicker; it is drawn this wide instead, dimmer by the same ratio.
inline constexpr double kThinnestPixels = 0.7;

// Linear light, one Rgb per picture pixel, rows of `width` pixels. It carries
// the render's stop, which painters look at once a row (stopPoint()).
class LightCanvas {
  public:
    LightCanvas(int32_t width, int32_t height, std::stop_token stop = {})
        : width_(width),
          height_(height),
          unit_(std::min(width, height) / 2.0),
          light_(static_cast<size_t>(width) * static_cast<size_t>(height)),
          stop_(std::move(stop)) {}

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    // Pixels per unit: half the picture's smaller side.
    double unit() const { return unit_; }

    Rgb& at(int32_t x, int32_t y) { return light_[static_cast<size_t>(y) * width_ + x]; }
    void add(int32_t x, int32_t y, const Rgb& c, float v) {
        Rgb& p = at(x, y);
        p.r += c.r * v;
        p.g += c.g * v;
        p.b += c.b * v;
    }

    // Throws RenderCancelled once the render's stop is requested.
    void stopPoint() const {
        if (stop_.stop_requested()) throw RenderCancelled();
    }

    // Pixel coordinates of a point given in units.
    double pixelX(double u) const { return width_ / 2.0 + u * unit_; }
    double pixelY(double v) const { return height_ / 2.0 + v * unit_; }

  private:
    int32_t width_, height_;
    double unit_;
    std::vector<Rgb> light_;
    std::stop_token stop_;
};

// A half-open rectangle of pixels.
struct PixelBox {
    int32_t x0, y0, x1, y1;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

// The pixels within `reachX`, `reachY` pixels of (cx, cy), cut to the canvas.
PixelBox boxAround(const LightCanvas& canvas, double cx, double cy, double reachX, double reachY);

// The time of the frame being drawn, in animation cycles.
struct FrameTime {
    double noise = 0;
    double streaks = 0;
};

// Brightness of a twinkling element: 1 at rest, dipping by `depth` and coming
// back `beats` whole times per cycle, so it loops with the animation.
inline float twinkleGain(double depth, int beats, double phase, double cycles) {
    return static_cast<float>(1 - depth * 0.5 * (1 - std::cos(kTau * (beats * cycles + phase))));
}

// A layer's own coordinates: centred on its `centre`, turned by its `angle`
// and stretched across by 1 / `aspect`, so that its shape is a circle in
// these coordinates. Lengths are in units.
class Placement {
  public:
    Placement(const Layer& layer, const LightCanvas& canvas);
    Placement(Point centre, double aspect, double angleDegrees, const LightCanvas& canvas);

    // Layer coordinates (along, across) of the middle of pixel (x, y).
    void local(int32_t x, int32_t y, double& along, double& across) const {
        const double dx = (x + 0.5 - cx_) / unit_, dy = (y + 0.5 - cy_) / unit_;
        along = dx * cos_ + dy * sin_;
        across = (dy * cos_ - dx * sin_) / aspect_;
    }

    // Layer coordinates of the n pixels of row y from x0 on.
    void localRow(int32_t x0, int32_t y, int n, float* along, float* across) const {
        for (int k = 0; k < n; ++k) {
            double p, q;
            local(x0 + k, y, p, q);
            along[k] = static_cast<float>(p);
            across[k] = static_cast<float>(q);
        }
    }

    // The pixels within `radius` (in layer coordinates) of the centre.
    PixelBox box(double radius, const LightCanvas& canvas) const;
    // The layer coordinates of the whole canvas, cut to the square of `radius`.
    Bounds visible(double radius, const LightCanvas& canvas) const;

  private:
    double cx_, cy_, unit_, cos_, sin_, aspect_;
};

// The run [first, last) of a row of layer coordinates that lies within
// `radius` of the centre; shapes are convex, so it is one run.
inline std::pair<int, int> runWithin(const float* along, const float* across, int n,
                                     double radius) {
    const auto r2 = static_cast<float>(radius * radius);
    auto inside = [&](int k) { return along[k] * along[k] + across[k] * across[k] < r2; };
    int first = 0, last = n;
    while (first < n && !inside(first))
        ++first;
    while (last > first && !inside(last - 1))
        --last;
    return {first, last};
}

// Calls paint(x, y, along, across) for every pixel of the box.
template <typename Paint>
void forEachPixel(const LightCanvas& canvas, const PixelBox& box, const Placement& placement,
                  Paint&& paint) {
    for (int32_t y = box.y0; y < box.y1; ++y) {
        canvas.stopPoint();
        for (int32_t x = box.x0; x < box.x1; ++x) {
            double along, across;
            placement.local(x, y, along, across);
            paint(x, y, along, across);
        }
    }
}

// The layer painters, one per kind (glow.cpp, rays.cpp, stars.cpp, clouds.cpp).
void paintGlow(const Layer& layer, const FrameTime& time, LightCanvas& canvas);
void paintRing(const Layer& layer, const FrameTime& time, LightCanvas& canvas);
void paintRays(const Layer& layer, const FrameTime& time, LightCanvas& canvas);
void paintStreaks(const Layer& layer, const FrameTime& time, LightCanvas& canvas);
void paintStars(const Layer& layer, const FrameTime& time, LightCanvas& canvas);
void paintNebula(const Layer& layer, const FrameTime& time, LightCanvas& canvas);
void paintSpiral(const Layer& layer, const FrameTime& time, LightCanvas& canvas);

}  // namespace wex::halo
