// The editor's effects as the effect list shows them: eleven group headers,
// each followed by its effects, and for every effect the slot sliders it
// uses (caption, default, range) and the mouse pointer its preview canvas
// shows. Everything else that needs an effect's parameters reads them here.
//
// An entry's text is what the list shows: a group header stands at the left
// margin, an effect is indented by four spaces. The effect's name, which the
// frame processing dispatches on, is the text without those four spaces.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace wex {

inline constexpr int kSlotCount = 6;        // slot sliders on the panel
inline constexpr int kConfiguredSlots = 5;  // slot 6 is never configured

// Most sliders take their range as Min, then Max. A few were written the
// other way round; the order matters to a slider that clamps its value to
// the range it has at that moment.
enum class RangeOrder { MinFirst, MaxFirst };

struct SlotSetup {
    std::string_view caption;  // empty: the slot stays hidden
    int32_t value = 0;
    int32_t min = 0;
    int32_t max = 0;
    RangeOrder order = RangeOrder::MinFirst;

    bool used() const { return !caption.empty(); }
};

// What a click on the preview canvas does for the effect, and so which
// pointer the canvas shows.
enum class PreviewPointer {
    Default,  // nothing happens on a click
    Picker,   // picks a colour off the brush
    SizeAll,  // places a centre or moves the picture
};

struct CatalogueEntry {
    std::string_view text;  // as shown in the list
    PreviewPointer pointer = PreviewPointer::Default;
    std::array<SlotSetup, kConfiguredSlots> params{};  // the used ones come first
};

inline constexpr int kCatalogueSize = 67;

// All 67 entries in list order; entry 1 ("    Color adjustment") is the one
// the window selects when it loads.
std::span<const CatalogueEntry, kCatalogueSize> effectCatalogue();

// A header is any entry whose first four characters are not four spaces.
bool isGroupHeader(std::string_view entry);

// The entry of an effect by its name (the text without the indentation);
// nullptr for a group header or an unknown name.
const CatalogueEntry* findEffect(std::string_view EffectName);

}  // namespace wex
