/*
 * Holds the effect list as one constant table of 67 entries in list order, eleven headers each
 * followed by its effects, and answers lookups over it. An entry given only its text keeps the
 * Default pointer and five unused slots; an effect with fewer sliders leaves the later slots with
 * empty captions, so they stay hidden. effectCatalogue hands out the whole table, isGroupHeader
 * tells headers from effects by their indentation, and findEffect uses both to find an effect by
 * its name. The table is static, so the pointers and string views it hands out stay valid for the
 * whole run.
 */
#include "timeline/catalogue.h"

namespace wex {
namespace {

using P = PreviewPointer;
// Shorthand for the few slots whose range is given as max first; every other slot keeps
// SlotSetup's MinFirst.
constexpr RangeOrder kMaxFirst = RangeOrder::MaxFirst;

// One line per list entry: text, preview pointer, then the slots the effect
// uses as {caption, default, min, max[, range order]}.
constexpr std::array<CatalogueEntry, kCatalogueSize> kCatalogue{{
    {"Adjust"},
    {"    Color adjustment",
     P::Picker,
     {{{"Red", 255, 0, 512}, {"Green", 255, 0, 512}, {"Blue", 255, 0, 512}}}},
    {"    Color add",
     P::Picker,
     {{{"Red", 0, -255, 255}, {"Green", 0, -255, 255}, {"Blue", 0, -255, 255}}}},
    {"    Value adjustment",
     P::Default,
     {{{"Value", 100, 0, 200},
       {"Brightness", 100, 0, 200},
       {"Contrast", 100, 0, 200},
       {"Gamma", 100, 50, 150}}}},
    {"    Threshold", P::Picker, {{{"Threshold", 128, 0, 255}}}},
    {"    Saturation", P::Default, {{{"Saturation", 255, 0, 255}}}},
    {"    Hue / Sat / Value",
     P::Default,
     {{{"Hue", 0, -179, 180}, {"Saturation", 100, 1, 200}, {"Value", 255, 0, 512}}}},
    {"    Tint",
     P::Picker,
     {{{"Red", 255, 0, 255}, {"Green", 255, 0, 255}, {"Blue", 255, 0, 255}}}},

    {"Color"},
    {"    Map to gradient", P::Default, {{{"Index", 0, 0, 7}}}},
    {"    Negative"},
    {"    Invert value"},
    {"    Swap channels"},
    {"    Roll channels"},
    {"    8 bit ordered dither"},
    {"    8 bit random dither"},
    {"    1 bit ordered dither"},
    {"    1 bit random dither"},
    {"    Power curve", P::Default, {{{"Power curve", 99, 1, 99}}}},
    {"    Posterize", P::Default, {{{"Posterize", 64, 0, 255}}}},

    {"Blur"},
    {"    Simple blur", P::Default, {{{"Blur", 255, 0, 255}}}},
    {"    Gaussian blur", P::Default, {{{"Gaussian blur", 32, 2, 64}, {"Dissolve", 255, 1, 255}}}},
    {"    Light diffusion", P::Default, {{{"Radius", 32, 2, 64}, {"Level", 255, 1, 255}}}},
    {"    Motion blur", P::Default, {{{"Angle", 0, 0, 359}, {"Length", 10, 1, 64}}}},
    {"    Zoom blur",
     P::SizeAll,
     {{{"Center X", 50, 0, 100},
       {"Center y", 50, 0, 100},
       {"Factor", 20, 1, 100},
       {"Quality", 50, 1, 100}}}},
    {"    Mystic vision",
     P::SizeAll,
     {{{"Center X", 50, 0, 100},
       {"Center y", 50, 0, 100},
       {"Factor", 20, 1, 100},
       {"Quality", 50, 1, 100}}}},
    {"    Blur key"},

    {"Sharpen"},
    {"    Sharpen", P::Default, {{{"Sharpen", 255, 0, 255}}}},
    {"    Unsharp mask", P::Default, {{{"Unsharp mask", 255, 0, 255}}}},
    {"    Digital photo enhance",
     P::Default,
     {{{"Detail enhance", 255, 0, 255}, {"Color smooth", 255, 0, 255}}}},

    {"Convolve"},
    {"    Grey emboss", P::Default, {{{"Emboss", 255, 0, 255}}}},
    {"    Color emboss", P::Default, {{{"Emboss", 255, 0, 255}}}},
    {"    Edge detect", P::Default, {{{"Edge detect", 255, 0, 255}}}},
    {"    Sobel edge detect"},
    {"    Maximize"},
    {"    Median"},
    {"    Minimize"},
    {"    MaxMin"},
    {"    MinMax"},

    {"Noise"},
    {"    Value noise", P::Default, {{{"Value noise", 255, 0, 255}}}},
    {"    Color noise", P::Default, {{{"Color noise", 255, 0, 255}}}},
    {"    Jitter", P::Default, {{{"Jitter", 100, 0, 100}}}},
    {"    Film grain",
     P::Default,
     {{{"Red level", 15, 0, 255},
       {"Green level", 20, 0, 255},
       {"Blue level", 64, 0, 255},
       {"Grain scale", 18, 10, 100}}}},

    {"Transform"},
    {"    Transform",
     P::SizeAll,
     {{{"Translate x", 0, -200, 200},
       {"Translate y", 0, -200, 200},
       {"Scale", 100, 0, 200},
       {"Rotate", 0, 0, 360}}}},
    {"    Globe"},
    {"    Mosaic", P::Default, {{{"Step size", 8, 1, 100, kMaxFirst}}}},
    {"    Mirrage"},

    {"Video"},
    {"    Slate"},
    {"    Deinterlace"},
    {"    Reduce flicker"},
    {"    Video lines"},

    {"Artistic"},
    {"    Apply current paper", P::Default, {{{"Amount", 20, 0, 255}}}},
    {"    Wet paint", P::Default, {{{"Wet paint", 20, -64, 64}}}},

    {"Key"},
    {"    Greenscreen",
     P::Default,
     {{{"Low clip", 64, 0, 255}, {"High clip", 80, 0, 255}, {"Artificial green", 32, 0, 255}}}},
    {"    Bluescreen",
     P::Default,
     {{{"Low clip", 64, 0, 255}, {"High clip", 80, 0, 255}, {"Artificial blue", 32, 0, 255}}}},
    {"    Color key",
     P::Picker,
     {{{"Low clip", 64, 0, 255},
       {"High clip", 80, 0, 255},
       {"Key color R", 0, 0, 255},
       {"Key color G", 0, 0, 255},
       {"Key color B", 0, 0, 255}}}},

    {"Animated"},
    {"    Perlin noise",
     P::Default,
     {{{"Iterations", 4, 1, 8, kMaxFirst},
       {"Scale", 2, 1, 10, kMaxFirst},
       {"Speed", 10, 0, 100, kMaxFirst},
       {"Type", 0, 0, 3, kMaxFirst}}}},
    {"    Snowfall",
     P::Default,
     {{{"Snowfall", 100, 10, 1000, kMaxFirst},
       {"Velocity", 10, 1, 100},
       {"Wind speed", -10, -100, 100},
       {"Turbulence", 10, 0, 100},
       {"Size", 8, 1, 40}}}},
}};

// The indentation that marks an effect; findEffect strips exactly this many characters before
// comparing names.
constexpr std::string_view kIndent = "    ";

}  // namespace

std::span<const CatalogueEntry, kCatalogueSize> effectCatalogue() {
    // A fixed-extent view of the static table, with no copy of the entries.
    return kCatalogue;
}

bool isGroupHeader(std::string_view entry) {
    // starts_with is false for text shorter than the prefix, so an empty or short entry also
    // counts as a header.
    return !entry.starts_with(kIndent);
}

const CatalogueEntry* findEffect(std::string_view EffectName) {
    // Linear scan in list order, first match wins, comparing names exactly and with case. Headers
    // are skipped, which matters where a header and an effect share a name: findEffect("Sharpen")
    // passes over the header "Sharpen" and returns the effect "    Sharpen", and likewise for
    // "Transform".
    for (const CatalogueEntry& e : kCatalogue)
        if (!isGroupHeader(e.text) && e.text.substr(kIndent.size()) == EffectName) return &e;
    // Reached for a name only a header has, such as "Adjust", for an unknown name, and for a name
    // given with its four-space indentation.
    return nullptr;
}

}  // namespace wex
