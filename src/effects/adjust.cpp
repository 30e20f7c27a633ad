/*
 * Colour and tone effects on an EffectFrame's planes, registered by catalogue name in an
 * EffectTable. Each registered lambda passes slot values v[0] to v[3] to one function and ignores
 * EffectState. Threshold, saturation and tint read the source planes S and write D. The colour
 * multiply, add, value table and HSV functions change D in place.
 */
#include "effects/adjust.h"

#include <cmath>

#include "effects/families.h"
#include "filterlib/filterlib.h"
#include "pixels/rounding.h"

namespace wex {

namespace fl = filterlib;

void colorAdjustment(EffectFrame& f, float red, float green, float blue) {
    const float factors[3] = {red, green, blue};
    // Each channel is scaled by its slider divided by 255, so a slider value of 255 leaves the
    // channel unchanged.
    for (int c = 0; c < 3; ++c)
        fl::FastChannelMultiply(f.D.channel(c).data(), f.W, f.H, factors[c] / 255.0f);
}

void colorAdd(EffectFrame& f, float red, float green, float blue) {
    const float amounts[3] = {red, green, blue};
    for (int c = 0; c < 3; ++c)
        fl::FastChannelAdd(f.D.channel(c).data(), f.W, f.H, roundEven(amounts[c]));
}

namespace {

// The gamma curve keeps negative inputs as they are (they end as 0 anyway):
// a fractional power of a negative number has no real value.
float gammaCurve(float t, float exponent) {
    const float unit = t / 255.0f;
    if (unit < 0.0f) return t;
    return std::pow(unit, exponent) * 255.0f;
}

}  // namespace

ValueTable valueTable(float value, float brightness, float contrast, float gamma) {
    // With value, brightness, contrast and gamma all at 100, gain is 1, offset 0, spread 1 and
    // exponent 1. The exponent is (gamma / 100) to the eighth power, so gamma 50 gives 1/256.
    const float gain = value / 100.0f;
    const float offset = (brightness - 100.0f) * 2.55f;
    const float spread = (200.0f - contrast) / 100.0f;
    const float exponent = std::pow(gamma / 100.0f, 8.0f);

    // The input range low..high is stretched over 0..255. For example, contrast 150 gives spread
    // 0.5, low 64 and high 192, and a step of 255/128. Input 64 then maps to 0 and input 192 to
    // 255.
    const int32_t low = roundEven(128.0f - 128.0f * spread);
    const int32_t high = roundEven(128.0f + 128.0f * spread);
    float range = static_cast<float>(high - low);
    if (range <= 0.0f) range = 0.0001f;
    const float step = 255.0f / range;

    ValueTable table{};
    for (int32_t i = 0; i <= 255; ++i) {
        float t = static_cast<float>(i - low) * step;
        t = t + offset;
        t = t * gain;
        t = gammaCurve(t, exponent);
        table[i] = roundClampByte(t);
    }
    return table;
}

void valueAdjustment(EffectFrame& f, float value, float brightness, float contrast, float gamma) {
    const ValueTable table = valueTable(value, brightness, contrast, gamma);
    fl::SetValue(f.D.r.data(), f.D.g.data(), f.D.b.data(), table.data(), static_cast<int16_t>(f.W),
                 static_cast<int16_t>(f.H));
}

void threshold(EffectFrame& f, int32_t level) {
    fl::FastThreshold(f.S.r.data(), f.S.g.data(), f.S.b.data(), f.D.r.data(), f.D.g.data(),
                      f.D.b.data(), f.W, f.H, level, 0);
}

void saturation(EffectFrame& f, float saturation) {
    // With s = slider / 255, a slider value of 255 leaves the pixel unchanged, and 0 sets each
    // channel to the mean of r, g and b.
    const float s = saturation / 255.0f;
    const float k = 1.0f - s;
    const uint8_t *sr = f.S.r.data(), *sg = f.S.g.data(), *sb = f.S.b.data();
    uint8_t *dr = f.D.r.data(), *dg = f.D.g.data(), *db = f.D.b.data();
    // The count is taken from D's red plane and used to index S as well, so the loop covers every
    // byte, including the spare column and row.
    const size_t n = f.D.r.size();
    for (size_t i = 0; i < n; ++i) {
        const float grey = (static_cast<float>(sr[i] + sg[i] + sb[i]) / 3.0f) * k;
        dr[i] = roundClampByte(sr[i] * s + grey);
        dg[i] = roundClampByte(grey + s * sg[i]);
        db[i] = roundClampByte(grey + s * sb[i]);
    }
}

void hueSatValue(EffectFrame& f, float hue, float saturation, float value) {
    // Planes hold (W + 1) x (H + 1) bytes, counting the spare column and row, so this is the last
    // index. For example, a 100 x 50 frame gives 101 * 51 - 1 = 5150.
    const int32_t lastByte = (f.W + 1) * (f.H + 1) - 1;
    fl::FastHSVandRGB(hue, saturation / 100.0f, value / 255.0f, 1.0f, 1.0f, 1.0f, f.D.r.data(),
                      f.D.g.data(), f.D.b.data(), lastByte);
}

void tint(EffectFrame& f, int32_t red, int32_t green, int32_t blue) {
    fl::FastTint(f.S.r.data(), f.S.g.data(), f.S.b.data(), f.D.r.data(), f.D.g.data(), f.D.b.data(),
                 red, green, blue, f.W, f.H);
}

void registerAdjustEffects(EffectTable& table) {
    table["Color adjustment"] = [](EffectFrame& f, const Slots& v, EffectState&) {
        colorAdjustment(f, v[0], v[1], v[2]);
    };
    table["Color add"] = [](EffectFrame& f, const Slots& v, EffectState&) {
        colorAdd(f, v[0], v[1], v[2]);
    };
    table["Value adjustment"] = [](EffectFrame& f, const Slots& v, EffectState&) {
        valueAdjustment(f, v[0], v[1], v[2], v[3]);
    };
    table["Threshold"] = [](EffectFrame& f, const Slots& v, EffectState&) {
        // Slider values arrive as floats, so the integer arguments of threshold and tint are
        // rounded with roundEven.
        threshold(f, roundEven(v[0]));
    };
    table["Saturation"] = [](EffectFrame& f, const Slots& v, EffectState&) { saturation(f, v[0]); };
    table["Hue / Sat / Value"] = [](EffectFrame& f, const Slots& v, EffectState&) {
        hueSatValue(f, v[0], v[1], v[2]);
    };
    table["Tint"] = [](EffectFrame& f, const Slots& v, EffectState&) {
        tint(f, roundEven(v[0]), roundEven(v[1]), roundEven(v[2]));
    };
}

}  // namespace wex
