// Keyframes of the timeline editor and the per-frame slider table made from them.
//
// A key records, at one frame, the six slot sliders as fractions of their
// maxima. FillArray turns the keys into FrameSlotValues, one value per slot
// and frame, by straight lines between neighbouring keys or by a Catmull-Rom
// spline through them; the frames before the first key and after the last
// hold the value at that key. With fewer than two keys the sliders decide.
//
// What every routine here shares:
// - The window only passes in what it reads (slider values and ranges,
//   FrameCount, CurrentFrame) and redraws the timeline when an action says so.
// - FrameSlotValues is indexed (slot 0..5, frame). Linear fills give it frame
//   bounds 0..FrameCount, spline fills 0..FrameCount + 1; only frames
//   0..FrameCount - 1 carry meaning.
// - Keys may lie at or beyond FrameCount (a shorter brush was fetched after
//   they were made). They still shape the curve, but a fill only ever touches
//   frames inside FrameSlotValues.
// - Fractions and table values are 32-bit floats; arithmetic between them is
//   carried in double and stored single.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pixels/pixels.h"

namespace wex::timeline {

inline constexpr int kSlotCount = 6;

struct TimelineKey {
    int32_t frame = 0;
    std::array<float, kSlotCount> values{};  // slider value / slider max, per slot
    bool operator==(const TimelineKey&) const = default;
};

// One slot slider as the keys read it. The unset range is the slider
// control's own (0..100), which keeps a never-configured slider's max off 0.
struct SlotSlider {
    int32_t value = 0;
    int32_t min = 0;
    int32_t max = 100;
};
using SlotSliders = std::array<SlotSlider, kSlotCount>;

// What a key control reads from the window and the frame store.
struct KeyInputs {
    SlotSliders sliders;
    int32_t FrameCount = 0;
    int32_t CurrentFrame = 0;
};

// What the window must do after a key control acted.
enum class Redraw { Nothing, Timeline };

// The slider's value as a fraction of its max. A max of 0 gives 0: any value
// it stood for would come back as 0 once multiplied by that max again.
float sliderFraction(const SlotSlider& slider);

// The uniform Catmull-Rom cubic: p1 at t = 0, p2 at t = 1.
float CatmullRomPoint(float t, float p0, float p1, float p2, float p3);

struct KeyStore {
    std::vector<TimelineKey> KeyList;  // ascending frames, at most one key per frame
    FloatPlane FrameSlotValues;        // (slot, frame); empty before the first fill
    // "Enable spline smoothing". The window declares the toggle on, and the
    // toggle control reads any non-zero design value as on.
    bool SplineSmoothing = true;

    int32_t LastKeyIndex() const { return static_cast<int32_t>(KeyList.size()) - 1; }

    // The key controls. "Create a key" stores the sliders at CurrentFrame,
    // replacing a key already there, and does nothing when CurrentFrame is
    // not a frame of the brush. The others act as their captions say; each
    // refills the table.
    Redraw createKeyClick(const KeyInputs& in);
    Redraw deleteKeyClick(const KeyInputs& in);
    Redraw clearKeysClick(const KeyInputs& in);
    Redraw splineToggleClick(const KeyInputs& in);

    // Removes the key at that frame, if there is one; the rest stay in order.
    void DeleteKey(int32_t frame);
    // Stable ascending order by frame.
    void SortList();
    // Rebuilds FrameSlotValues in the mode the toggle selects.
    void FillArray(const SlotSliders& sliders, int32_t FrameCount);
    void SplineFillArray(const SlotSliders& sliders, int32_t FrameCount);
    // Samples the spline of one slot, about ten samples per frame. A sample
    // that rounds to a frame below 0 is skipped; one beyond the table ends
    // the slot, leaving its later frames as they are.
    void SplineChannel(int slot);

  private:
    void allocate(int32_t upperFrame);
    void fillFromSliders(const SlotSliders& sliders, int32_t FrameCount);
    void fillLinearSegments();
    // Beyond the table the first key holds its own value, as its first
    // sample would store it (limited to -1..1 in spline mode).
    void holdEnds(int32_t FrameCount, bool limitToUnit);
    bool inTable(int64_t frame) const;
};

}  // namespace wex::timeline
