/*
 * Checks the effect catalogue against fixed expectations: the group headers and their order, the
 * effect names against the frame-processing dispatch table, and each effect's slot captions,
 * defaults, ranges, range order and preview pointer. Headers and effects are told apart only by
 * isGroupHeader, an effect's name is its entry text after the four-space indent, and findEffect
 * looks entries up by that name.
 */
#include "timeline/catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "effects/process_frame.h"

namespace wex {
namespace {

std::vector<std::string> headers() {
    std::vector<std::string> out;
    for (const CatalogueEntry& e : effectCatalogue())
        if (isGroupHeader(e.text)) out.emplace_back(e.text);
    return out;
}

std::set<std::string> effectNames() {
    std::set<std::string> out;
    for (const CatalogueEntry& e : effectCatalogue())
        if (!isGroupHeader(e.text)) out.insert(std::string(e.text.substr(4)));
    return out;
}

TEST(Catalogue, ElevenGroupsOfFiftySixEffectsInListOrder) {
    EXPECT_EQ(headers(),
              (std::vector<std::string>{"Adjust", "Color", "Blur", "Sharpen", "Convolve", "Noise",
                                        "Transform", "Video", "Artistic", "Key", "Animated"}));
    // Eleven headers plus 56 effects put the last entry at index 66, where Snowfall is expected.
    EXPECT_EQ(effectNames().size(), 56u);
    EXPECT_EQ(effectCatalogue()[0].text, "Adjust");
    EXPECT_EQ(effectCatalogue()[1].text, "    Color adjustment");
    EXPECT_EQ(effectCatalogue()[66].text, "    Snowfall");
    for (const CatalogueEntry& e : effectCatalogue()) {
        ASSERT_FALSE(e.text.empty());
        // A header starts at the margin, an effect after exactly four spaces.
        const size_t first = e.text.find_first_not_of(' ');
        EXPECT_TRUE(first == 0 || first == 4) << e.text;
    }
}

TEST(Catalogue, NamesTheEffectsTheFrameProcessingDispatchesOn) {
    std::set<std::string> dispatched;
    // Only the names are taken from the table; comparing whole sets fails on a name missing from
    // either side.
    for (const auto& [name, run] : effectTable())
        dispatched.insert(name);
    EXPECT_EQ(effectNames(), dispatched);
}

TEST(Catalogue, EveryHeaderIsFollowedByAnEffect) {
    const auto entries = effectCatalogue();
    for (size_t i = 0; i < entries.size(); ++i)
        if (isGroupHeader(entries[i].text)) {
            // A header as the very last entry fails here.
            ASSERT_LT(i + 1, entries.size());
            // Two headers in a row would make a group with no effect.
            EXPECT_FALSE(isGroupHeader(entries[i + 1].text)) << entries[i].text;
        }
}

TEST(Catalogue, SharpenAndTransformAreHeadersAndEffects) {
    // "Sharpen" and "Transform" are both group and effect names, so isGroupHeader has to decide by
    // the indent and findEffect has to return the indented entry.
    EXPECT_TRUE(isGroupHeader("Sharpen"));
    EXPECT_FALSE(isGroupHeader("    Sharpen"));
    ASSERT_NE(findEffect("Sharpen"), nullptr);
    EXPECT_EQ(findEffect("Sharpen")->text, "    Sharpen");
    EXPECT_EQ(findEffect("Transform")->text, "    Transform");
    // A name that is only a header finds nothing.
    EXPECT_EQ(findEffect("Adjust"), nullptr);
    EXPECT_EQ(findEffect("color adjustment"), nullptr) << "names compare with case";
    EXPECT_EQ(findEffect(""), nullptr);
}

TEST(Catalogue, SlotsAreTheEffectsParameters) {
    struct Row {
        const char* effect;
        int slot;  // 1-based
        const char* caption;
        int32_t value, min, max;
    } rows[] = {
        {"Color adjustment", 1, "Red", 255, 0, 512},
        {"Color add", 3, "Blue", 0, -255, 255},
        {"Value adjustment", 4, "Gamma", 100, 50, 150},
        {"Hue / Sat / Value", 1, "Hue", 0, -179, 180},
        {"Hue / Sat / Value", 2, "Saturation", 100, 1, 200},
        {"Hue / Sat / Value", 3, "Value", 255, 0, 512},
        {"Map to gradient", 1, "Index", 0, 0, 7},
        {"Power curve", 1, "Power curve", 99, 1, 99},
        {"Simple blur", 1, "Blur", 255, 0, 255},
        {"Gaussian blur", 2, "Dissolve", 255, 1, 255},
        {"Zoom blur", 2, "Center y", 50, 0, 100},
        {"Digital photo enhance", 2, "Color smooth", 255, 0, 255},
        {"Film grain", 4, "Grain scale", 18, 10, 100},
        {"Transform", 4, "Rotate", 0, 0, 360},
        {"Wet paint", 1, "Wet paint", 20, -64, 64},
        {"Bluescreen", 3, "Artificial blue", 32, 0, 255},
        {"Color key", 5, "Key color B", 0, 0, 255},
        {"Perlin noise", 4, "Type", 0, 0, 3},
        {"Snowfall", 1, "Snowfall", 100, 10, 1000},
        {"Snowfall", 3, "Wind speed", -10, -100, 100},
        {"Snowfall", 5, "Size", 8, 1, 40},
    };
    for (const Row& r : rows) {
        const CatalogueEntry* e = findEffect(r.effect);
        ASSERT_NE(e, nullptr) << r.effect;
        // The table's slots count from 1, so Snowfall slot 5 reads params[4].
        const SlotSetup& s = e->params[static_cast<size_t>(r.slot - 1)];
        EXPECT_EQ(s.caption, r.caption) << r.effect << " slot " << r.slot;
        EXPECT_EQ(s.value, r.value) << r.effect << " slot " << r.slot;
        EXPECT_EQ(s.min, r.min) << r.effect << " slot " << r.slot;
        EXPECT_EQ(s.max, r.max) << r.effect << " slot " << r.slot;
    }
}

TEST(Catalogue, SlotCountsAndDefaultsInRange) {
    const std::set<std::string> withoutSliders = {"Negative",
                                                  "Invert value",
                                                  "Swap channels",
                                                  "Roll channels",
                                                  "8 bit ordered dither",
                                                  "8 bit random dither",
                                                  "1 bit ordered dither",
                                                  "1 bit random dither",
                                                  "Blur key",
                                                  "Sobel edge detect",
                                                  "Maximize",
                                                  "Median",
                                                  "Minimize",
                                                  "MaxMin",
                                                  "MinMax",
                                                  "Globe",
                                                  "Mirrage",
                                                  "Slate",
                                                  "Deinterlace",
                                                  "Reduce flicker",
                                                  "Video lines"};
    for (const std::string& name : effectNames()) {
        const CatalogueEntry* e = findEffect(name);
        int used = 0;
        // Counts the used slots from the first one; the loop below then requires every later slot
        // to be unused, so a pattern such as used, used, unused, used stops at 2 and fails on slot
        // 4.
        while (used < kConfiguredSlots && e->params[static_cast<size_t>(used)].used())
            ++used;
        for (int k = used; k < kConfiguredSlots; ++k)
            EXPECT_FALSE(e->params[static_cast<size_t>(k)].used()) << name << ": slots in a row";
        // An effect has no used slot exactly when it is in the list above.
        EXPECT_EQ(used == 0, withoutSliders.count(name) == 1) << name;
        for (int k = 0; k < used; ++k) {
            const SlotSetup& s = e->params[static_cast<size_t>(k)];
            EXPECT_LE(s.min, s.value) << name;
            EXPECT_LE(s.value, s.max) << name;
            EXPECT_NE(s.max, 0) << name << ": keys divide by the max";
        }
    }
    // params[4] is the fifth slot, and these two checks require both Snowfall and Color key to
    // fill it, whatever the message says.
    EXPECT_EQ(findEffect("Snowfall")->params[4].caption, "Size") << "only Snowfall uses five";
    EXPECT_EQ(findEffect("Color key")->params[4].caption, "Key color B");
}

TEST(Catalogue, RangesSetMaxFirstOnlyWhereTheyWereWrittenSo) {
    std::set<std::pair<std::string, int>> maxFirst;
    for (const std::string& name : effectNames()) {
        const CatalogueEntry* e = findEffect(name);
        for (int k = 0; k < kConfiguredSlots; ++k)
            if (e->params[static_cast<size_t>(k)].order == RangeOrder::MaxFirst)
                maxFirst.insert({name, k + 1});
    }
    EXPECT_EQ(maxFirst, (std::set<std::pair<std::string, int>>{{"Snowfall", 1},
                                                               {"Mosaic", 1},
                                                               {"Perlin noise", 1},
                                                               {"Perlin noise", 2},
                                                               {"Perlin noise", 3},
                                                               {"Perlin noise", 4}}));
}

TEST(Catalogue, PreviewPointers) {
    std::set<std::string> picker, sizeAll;
    for (const std::string& name : effectNames()) {
        // Only Picker and SizeAll are gathered; effects with any other pointer are not checked
        // here.
        const PreviewPointer p = findEffect(name)->pointer;
        if (p == PreviewPointer::Picker) picker.insert(name);
        if (p == PreviewPointer::SizeAll) sizeAll.insert(name);
    }
    EXPECT_EQ(picker, (std::set<std::string>{"Color adjustment", "Color add", "Tint", "Threshold",
                                             "Color key"}));
    EXPECT_EQ(sizeAll, (std::set<std::string>{"Zoom blur", "Mystic vision", "Transform"}));
}

}  // namespace
}  // namespace wex
