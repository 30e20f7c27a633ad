/*
 * Turns the host's two byte planes of a force field into an .fga text file or a flow-map PlaneSet.
 * Both writers first have requireField check that a field exists and that X and Y share bounds.
 * They then walk the cells row by row, x fastest. encodeFga decodes each byte into a float force,
 * while flowMapPixels copies the bytes unchanged.
 */
#include "formats/force_field_files.h"

#include <charconv>

#include "formats/format_error.h"

namespace wex::formats {
namespace {

void requireField(const Plane& x, const Plane& y) {
    if (x.empty() || x.xBound() < 1 || x.yBound() < 1)
        throw FormatError("there is no force field to write");
    if (y.xBound() != x.xBound() || y.yBound() != x.yBound())
        throw FormatError("the force field's X and Y differ in size");
}

void appendNumber(std::string& out, float v) {
    char text[32];
    // std::to_chars without a precision writes the shortest text that reads back to the same
    // float; 0.5f becomes "0.5".
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    out.append(text, end);
}

void appendTriple(std::string& out, float a, float b, float c) {
    appendNumber(out, a);
    out += ", ";
    appendNumber(out, b);
    out += ", ";
    appendNumber(out, c);
    out += ",\n";
}

float force(uint8_t b, float power) {
    // Adding 0 turns a -0 (no force times a negative power) into 0.
    return (static_cast<float>(b) / 128.0f - 1.0f) * power + 0.0f;
}

}  // namespace

FieldBounds pictureBounds(int32_t width, int32_t height) {
    // For 64 x 32 pixels, the box runs from (-32, -16, -0.5) to (32, 16, 0.5).
    const float w = static_cast<float>(width) / 2.0f, h = static_cast<float>(height) / 2.0f;
    return {{-w, -h, -0.5f}, {w, h, 0.5f}};
}

std::string encodeFga(const Plane& fieldX, const Plane& fieldY, float power,
                      const FieldBounds& bounds) {
    requireField(fieldX, fieldY);
    const int32_t w = fieldX.xBound(), h = fieldX.yBound();
    std::string out = std::to_string(w) + ", " + std::to_string(h) + ", 1,\n";
    appendTriple(out, bounds.min[0], bounds.min[1], bounds.min[2]);
    appendTriple(out, bounds.max[0], bounds.max[1], bounds.max[2]);
    out.reserve(out.size() + size_t(w) * size_t(h) * 24);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            appendTriple(out, force(fieldX(x, y), power), force(fieldY(x, y), power), 0.0f);
    return out;
}

PlaneSet flowMapPixels(const Plane& fieldX, const Plane& fieldY) {
    requireField(fieldX, fieldY);
    const int32_t w = fieldX.xBound(), h = fieldX.yBound();
    PlaneSet map(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            map.r(x, y) = fieldX(x, y);
            map.g(x, y) = fieldY(x, y);
            // Alpha is set to 255 for every cell, so the map is opaque whatever the force.
            map.a(x, y) = 255;
        }
    return map;
}

}  // namespace wex::formats
