#include "fxbrush/fx_brush.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "pixels/rounding.h"

namespace wex::fxbrush {
namespace {

// How many pixels the walk reads: the S rows of S + 1, or fewer when the
// result is short. (Stopping after pixel S², as a walk counting an S x S
// picture would, loses all but two pixels of the last row.)
size_t walkLength(const halo::RgbPlanes& result, int32_t S) {
    const size_t wanted = static_cast<size_t>(S) * (static_cast<size_t>(S) + 1);
    return std::min({wanted, result.r.size(), result.g.size(), result.b.size()});
}

// The walk itself; the four targets hold (S + 1)² zeroed bytes.
void walk(const halo::RgbPlanes& result, int32_t S, uint8_t* r, uint8_t* g, uint8_t* b,
          uint8_t* a) {
    const size_t n = walkLength(result, S);
    if (n == 0) return;
    const uint8_t* sr = result.r.data();
    const uint8_t* sg = result.g.data();
    const uint8_t* sb = result.b.data();
    std::memcpy(r, sr, n);
    std::memcpy(g, sg, n);
    std::memcpy(b, sb, n);
    // The sum fits 16 bits, where dividing by 3 vectorises as a multiply.
    for (size_t i = 0; i < n; ++i)
        a[i] = static_cast<uint8_t>(static_cast<uint16_t>(sr[i] + sg[i] + sb[i]) / 3);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

size_t skipDigits(std::string_view text, size_t i) {
    while (i < text.size() && isDigit(text[i]))
        ++i;
    return i;
}

}  // namespace

float Distance(float x1, float y1, float x2, float y2) {
    const double dx = std::abs(x1 - x2);
    const double dy = std::abs(y1 - y2);
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

int32_t sizeForDrag(float distance) {
    // Decided before rounding, so that a huge distance (or one that is not a
    // number) never reaches the conversion to an integer.
    if (!(distance < kLargestSize / 2.0f)) return distance > 0 ? kLargestSize : kSmallestSize;
    return std::max(2 * roundEven(distance), kSmallestSize);
}

void setStill(halo::Halocaster& caster, const EffectSettings& settings) {
    caster.settingsFolder = settings.folder;
    caster.SettingsFile = settings.file;
    // A size the 16-bit properties cannot hold stays too large, for the
    // renderer to refuse, rather than wrapping round to some other size.
    const auto side = static_cast<int16_t>(std::clamp<int32_t>(settings.size, 0, INT16_MAX));
    caster.RenderWidth = side;
    caster.RenderHeight = side;
    caster.Red = settings.red;
    caster.Green = settings.green;
    caster.Blue = settings.blue;
    caster.NoiseAmount = settings.noiseAmount;
    caster.NoiseType = settings.noiseType;
    caster.NoiseOn = settings.noiseType > 0;
}

void setFrame(halo::Halocaster& caster, const EffectSettings& settings, float noiseSpeed,
              float streakSpeed, int16_t frame) {
    setStill(caster, settings);
    if (settings.noiseType == 0) caster.NoiseType = 1;
    caster.NoiseOn = true;
    caster.FrameIndex = frame;
    caster.Animate = true;
    caster.NoiseSpeed = noiseSpeed;
    caster.StreakSpeed = streakSpeed;
}

PlaneSet brushFromResult(const halo::RgbPlanes& result, int32_t S) {
    PlaneSet brush(S, S);
    walk(result, S, brush.r.data(), brush.g.data(), brush.b.data(), brush.a.data());
    return brush;
}

void storeFrame(const halo::RgbPlanes& result, int32_t S, int32_t f, FrameStackSet& frames) {
    const FrameStack& r = frames.r;
    if (r.xBound() != S || r.yBound() != S || f < 0 || f > r.fBound())
        throw std::out_of_range("frame " + std::to_string(f) + " of size " + std::to_string(S) +
                                " is not one of the animated brush's frames");
    walk(result, S, frames.r.frame(f), frames.g.frame(f), frames.b.frame(f), frames.a.frame(f));
}

void paintPreview(const halo::RgbPlanes& result, int32_t S, const PreviewSurface& surface) {
    const size_t n = walkLength(result, S);
    const auto stride = static_cast<size_t>(S) + 1;
    const int32_t left = floorInt(roundEven(surface.width / 2.0) - S / 2.0);
    const int32_t top = floorInt(roundEven(surface.height / 2.0) - S / 2.0);
    const uint8_t* sr = result.r.data();
    const uint8_t* sg = result.g.data();
    const uint8_t* sb = result.b.data();
    for (int32_t y = std::max(0, -top); y <= S && y + top < surface.height; ++y) {
        const size_t rowStart = static_cast<size_t>(y) * stride;
        if (rowStart >= n) break;
        const auto rowLength = static_cast<int32_t>(std::min(stride, n - rowStart));
        const int32_t from = std::max(0, -left);
        const int32_t to = std::min(rowLength, surface.width - left);
        uint32_t* row = surface.pixels + (y + top) * surface.stride;
        for (int32_t x = from; x < to; ++x) {
            const size_t i = rowStart + static_cast<size_t>(x);
            row[left + x] = opaqueRgb(sr[i], sg[i], sb[i]);
        }
    }
}

double leadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const size_t start = i;
    i = skipDigits(text, i);
    size_t digits = i - start;
    if (i < text.size() && text[i] == '.') {
        const size_t fraction = i + 1;
        i = skipDigits(text, fraction);
        digits += i - fraction;
    }
    if (digits == 0) return 0;
    bool tinyExponent = false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t e = i + 1;
        const bool minus = e < text.size() && text[e] == '-';
        if (e < text.size() && (text[e] == '+' || minus)) ++e;
        if (e < text.size() && isDigit(text[e])) {
            i = skipDigits(text, e);
            tinyExponent = minus;
        }
    }
    // from_chars reads a plain decimal whatever the locale; the sign is
    // already taken, and a '+' in the exponent it takes itself.
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data() + start, text.data() + i, value, std::chars_format::general);
    if (error == std::errc::result_out_of_range)
        value = tinyExponent ? 0.0 : std::numeric_limits<double>::infinity();
    return negative ? -value : value;
}

int32_t lastFrameIndex(std::string_view text) {
    // The limits are whole numbers, so limiting before rounding gives what
    // rounding first would, without converting an out-of-range value.
    const double m =
        std::clamp(leadingNumber(text) - 1.0, double{kFewestLastFrame}, double{kMostLastFrame});
    return roundEven(m);
}

}  // namespace wex::fxbrush
