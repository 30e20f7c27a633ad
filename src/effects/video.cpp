/*
 * Builds colour test bars, blends each row with the row above through the library's ConvolveAlpha,
 * and darkens or brightens rows in a repeating pattern. Slate fills row 0 of D and then copies it
 * down. Deinterlace and reduce flicker differ only in the two weights they pass to one shared
 * helper. Video lines changes D in place, so it works on whatever D already holds.
 */
#include "effects/video.h"

#include <algorithm>

#include "effects/families.h"
#include "filterlib/filterlib.h"
#include "pixels/rounding.h"

namespace wex {

const std::array<SlateColor, 9> SlatePalette{{{192, 192, 192},
                                              {192, 192, 0},
                                              {0, 192, 192},
                                              {0, 192, 0},
                                              {192, 0, 192},
                                              {192, 0, 0},
                                              {0, 0, 192},
                                              {0, 0, 0},
                                              {0, 0, 0}}};

const std::array<int32_t, 5> VideoLineOffsets{12, 4, -16, -12, -12};

namespace {

// A kernel that weighs the pixel above by above and the pixel itself by self.
void blendWithRowAbove(EffectFrame& f, float above, float self) {
    // In the nine weights, only index 1 (the pixel above) and index 4 (the pixel itself) are
    // non-zero, and the divisor is their sum. Weights 1 and 1 give divisor 2; weights 1 and 2 give
    // divisor 3.
    filterlib::ConvolveAlpha(f.D.r.data(), f.D.g.data(), f.D.b.data(), f.S.r.data(), f.S.g.data(),
                             f.S.b.data(), f.S.a.data(), f.mode, static_cast<int16_t>(f.W),
                             static_cast<int16_t>(f.H), 0, above, 0, 0, self, 0, 0, 0, 0,
                             above + self, 0);
}

}  // namespace

void slate(EffectFrame& f) {
    if (f.W < 1) return;
    // floor(x * 8 / W) of whole numbers is their integer quotient.
    std::array<Plane*, 3> planes{&f.D.r, &f.D.g, &f.D.b};
    for (int32_t x = 0; x <= f.W; ++x) {
        // Since x runs to W inclusive, the spare column lands on entry 8. With W = 100, x = 99
        // gives 792 / 100 = 7, and x = 100 gives 8.
        const SlateColor bar = SlatePalette[8 * x / f.W];
        const uint8_t values[3] = {bar.r, bar.g, bar.b};
        for (int c = 0; c < 3; ++c)
            (*planes[c])(x, 0) = values[c];
    }
    // Copies W + 1 bytes into rows 1..H, so the spare column and row repeat row 0.
    for (int c = 0; c < 3; ++c)
        for (int32_t y = 1; y <= f.H; ++y)
            std::copy_n(planes[c]->row(0), f.W + 1, planes[c]->row(y));
}

void deinterlace(EffectFrame& f) {
    blendWithRowAbove(f, 1, 1);
}
void reduceFlicker(EffectFrame& f) {
    blendWithRowAbove(f, 1, 2);
}

void videoLines(EffectFrame& f) {
    for (int32_t y = 0; y < f.H; ++y) {
        // The phase repeats every five rows. Row 7, for example, takes entry 2, which is -16. Only
        // the picture pixels are touched, not the spare column or row.
        const int32_t offset = VideoLineOffsets[y % 5];
        for (int c = 0; c < 3; ++c) {
            uint8_t* row = f.D.channel(c).row(y);
            for (int32_t x = 0; x < f.W; ++x)
                row[x] = clampByte(row[x] + offset);
        }
    }
}

void registerVideoEffects(EffectTable& table) {
    table["Slate"] = [](EffectFrame& f, const Slots&, EffectState&) { slate(f); };
    table["Deinterlace"] = [](EffectFrame& f, const Slots&, EffectState&) { deinterlace(f); };
    table["Reduce flicker"] = [](EffectFrame& f, const Slots&, EffectState&) { reduceFlicker(f); };
    table["Video lines"] = [](EffectFrame& f, const Slots&, EffectState&) { videoLines(f); };
}

}  // namespace wex
