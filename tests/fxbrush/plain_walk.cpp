/*
 * Builds the reference results the fxbrush tests compare against. walkPixels steps a flat pixel
 * index through a render while tracking a column and a row, and plainBrush and plainPreview each
 * attach one write to that walk. patternResult makes a render whose neighbouring pixels differ, so
 * a misplaced write shows up.
 */
#include "plain_walk.h"

#include <cmath>

#include "pixels/rounding.h"

namespace wex::fxbrush::testing {
namespace {

// Calls visit(i, x, y) for every pixel the walk reads.
template <class Visit>
void walkPixels(const halo::RgbPlanes& result, int32_t S, Visit visit) {
    int32_t x = 0;
    int32_t y = 0;
    // The loop stops on the row, not the index: each row holds S + 1 pixels, so S rows use S * (S
    // + 1) pixels and the final row is never read.
    for (size_t i = 0; y < S; ++i) {
        // A result shorter than the walk, an empty one included, stops the walk early and leaves
        // the rest untouched.
        if (i >= result.r.size()) return;
        visit(i, x, y);
        if (x == S) {
            x = 0;
            ++y;
        } else {
            ++x;
        }
    }
}

}  // namespace

PlaneSet plainBrush(const halo::RgbPlanes& result, int32_t S) {
    PlaneSet brush(S, S);
    walkPixels(result, S, [&](size_t i, int32_t x, int32_t y) {
        const int red = result.r.data()[i];
        const int green = result.g.data()[i];
        const int blue = result.b.data()[i];
        brush.r(x, y) = static_cast<uint8_t>(red & 0xFF);
        brush.g(x, y) = static_cast<uint8_t>(green & 0xFF);
        brush.b(x, y) = static_cast<uint8_t>(blue & 0xFF);
        brush.a(x, y) = static_cast<uint8_t>((red + green + blue) / 3);
    });
    return brush;
}

void plainPreview(const halo::RgbPlanes& result, int32_t S, const PreviewSurface& surface) {
    // roundEven puts the centre at 66 for a width of 131, since 65.5 ties to even.
    const int32_t a = roundEven(surface.width / 2.0);
    const int32_t b = roundEven(surface.height / 2.0);
    walkPixels(result, S, [&](size_t i, int32_t x, int32_t y) {
        // For odd S, S / 2.0 ends in .5, and floorInt moves the pixel to the lower side.
        const int32_t px = floorInt(a + x - S / 2.0);
        const int32_t py = floorInt(b + y - S / 2.0);
        if (px < 0 || py < 0 || px >= surface.width || py >= surface.height) return;
        surface.pixels[py * surface.stride + px] =
            0xFF000000u | result.r.data()[i] << 16 | result.g.data()[i] << 8 | result.b.data()[i];
    });
}

halo::RgbPlanes patternResult(int32_t S) {
    halo::RgbPlanes result{Plane(S, S), Plane(S, S), Plane(S, S)};
    for (int32_t y = 0; y <= S; ++y)
        for (int32_t x = 0; x <= S; ++x) {
            // Stepping x or y changes each channel by a multiple that is not zero modulo 256, so
            // neighbours never share a value; the cast wraps large sums into a byte.
            result.r(x, y) = static_cast<uint8_t>(x * 7 + y * 3 + 1);
            result.g(x, y) = static_cast<uint8_t>(x * 5 + y * 11 + 2);
            result.b(x, y) = static_cast<uint8_t>(x * 13 + y * 17 + 200);
        }
    return result;
}

}  // namespace wex::fxbrush::testing
