// Rendering a light effect into red, green and blue byte Planes.
//
// Layers are added in linear light over black; the sum is then textured by
// the optional noise, scaled per channel and limited to 0..255. Light above
// 1.0 in a channel burns out to 255, which is what makes hot cores white.
#pragma once

#include "halo/layers.h"
#include "pixels/pixels.h"

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <stop_token>

namespace wex::halo {

// The noise texture laid over the light. It only ever shapes light that is
// there: black stays black, so a brush's empty parts stay transparent.
enum class NoiseKind {
    None,        // no texture
    Grain,       // fine film grain, one speck per pixel
    Clouds,      // soft mottling, as if seen through thin haze
    Turbulence,  // bright veins winding through dimmed light
    Sparkle,     // scattered glints that flare up within the light
};
inline constexpr int kNoiseKinds = 5;

struct RenderRequest {
    int32_t width = 0;
    int32_t height = 0;
    float red = 1, green = 1, blue = 1;  // channel gains; 1 renders colours as designed
    NoiseKind noise = NoiseKind::None;
    float noiseAmount = 0;    // 0 none, 1 full texture, 2 exaggerated
    double noiseCycles = 0;   // time of every noise, in animation cycles
    double streakCycles = 0;  // time of turning and twinkling, in animation cycles
};

// The picture as three Planes with bounds (width, height): pixel (x, y) of
// the picture is r(x, y), g(x, y), b(x, y) for x < width and y < height; the
// spare column and row are black. Read as one flat run of pixels, pixel i is
// r.data()[i], rows (width + 1) pixels apart.
struct RgbPlanes {
    Plane r, g, b;
    bool operator==(const RgbPlanes&) const = default;
};

// A render that would cost more than this is refused before it draws
// anything, with WorkRefused saying which layer and what to lower: a star
// field whose stars together touch more pixels. Every value of a settings
// file can be in range and the whole still ask for minutes of work.
inline constexpr double kMaxStarPixels = 3.0e7;
struct WorkRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A render whose stop was requested ends with this instead of a picture.
// The layers look at the stop between rows, so a render of any size ends
// within a row's work of the request.
struct RenderCancelled : std::exception {
    const char* what() const noexcept override { return "the render was cancelled"; }
};

// width and height must be at least 1; WorkRefused as above, RenderCancelled
// once `stop` is requested.
RgbPlanes renderLight(const LightEffect& effect, const RenderRequest& request,
                      std::stop_token stop = {});

}  // namespace wex::halo
