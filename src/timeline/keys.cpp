/*
 * Keeps the keyframe list and rebuilds the per-frame slot table from it. Each key control edits
 * KeyList, then calls FillArray with the window's sliders and FrameCount. FillArray reallocates
 * FrameSlotValues every time, then fills it in one of three ways: slider fractions when there are
 * fewer than two keys, straight lines between keys, or one Catmull-Rom spline per slot. holdEnds
 * finally copies the first and last key's table values out to the ends. Keys are appended and then
 * stable-sorted, which keeps KeyList ascending.
 */
#include "timeline/keys.h"

#include <algorithm>
#include <cmath>

#include "pixels/rounding.h"

namespace wex::timeline {

float sliderFraction(const SlotSlider& slider) {
    if (slider.max == 0) return 0.0f;
    // Division is done in double and narrowed to float. For example, 25 of max 100 gives 0.25; a
    // negative value gives a negative fraction.
    return static_cast<float>(static_cast<double>(slider.value) / slider.max);
}

float CatmullRomPoint(float t, float p0, float p1, float p2, float p3) {
    // The cubic is evaluated in double. At u = 0 it gives 0.5 * 2b = b, and at u = 1 the terms sum
    // to 0.5 * 2c = c.
    const double u = t, a = p0, b = p1, c = p2, d = p3;
    return static_cast<float>(0.5 * ((-a + 3 * b - 3 * c + d) * u * u * u +
                                     (2 * a - 5 * b + 4 * c - d) * u * u + (c - a) * u + 2 * b));
}

Redraw KeyStore::createKeyClick(const KeyInputs& in) {
    const int32_t frame = in.CurrentFrame;
    if (in.FrameCount <= 0 || frame < 0 || frame >= in.FrameCount) return Redraw::Nothing;
    // Removing any key at this frame first keeps at most one key per frame. This also makes every
    // span between neighbouring keys at least 1.
    DeleteKey(frame);
    TimelineKey key{frame, {}};
    for (int k = 0; k < kSlotCount; ++k)
        key.values[k] = sliderFraction(in.sliders[k]);
    KeyList.push_back(key);
    SortList();
    FillArray(in.sliders, in.FrameCount);
    return Redraw::Timeline;
}

Redraw KeyStore::deleteKeyClick(const KeyInputs& in) {
    DeleteKey(in.CurrentFrame);
    FillArray(in.sliders, in.FrameCount);
    return Redraw::Timeline;
}

Redraw KeyStore::clearKeysClick(const KeyInputs& in) {
    KeyList.clear();
    FillArray(in.sliders, in.FrameCount);
    return Redraw::Timeline;
}

Redraw KeyStore::splineToggleClick(const KeyInputs& in) {
    SplineSmoothing = !SplineSmoothing;
    FillArray(in.sliders, in.FrameCount);
    return Redraw::Timeline;
}

void KeyStore::DeleteKey(int32_t frame) {
    const auto at = std::find_if(KeyList.begin(), KeyList.end(),
                                 [frame](const TimelineKey& key) { return key.frame == frame; });
    if (at != KeyList.end()) KeyList.erase(at);
}

void KeyStore::SortList() {
    std::stable_sort(KeyList.begin(), KeyList.end(),
                     [](const TimelineKey& a, const TimelineKey& b) { return a.frame < b.frame; });
}

void KeyStore::FillArray(const SlotSliders& sliders, int32_t FrameCount) {
    if (SplineSmoothing) {
        SplineFillArray(sliders, FrameCount);
        return;
    }
    allocate(FrameCount);
    // Zero or one key: any single key is ignored, and every frame takes the sliders' current
    // fractions.
    if (LastKeyIndex() < 1) {
        fillFromSliders(sliders, FrameCount);
        return;
    }
    fillLinearSegments();
    holdEnds(FrameCount, false);
}

void KeyStore::SplineFillArray(const SlotSliders& sliders, int32_t FrameCount) {
    // The spline's last samples may round one frame past the last frame.
    allocate(FrameCount + 1);
    if (LastKeyIndex() < 1) {
        fillFromSliders(sliders, FrameCount);
        return;
    }
    // Each slot is sampled on its own, so one slot ending early at the table's bound does not stop
    // the others.
    for (int k = 0; k < kSlotCount; ++k)
        SplineChannel(k);
    holdEnds(FrameCount, true);
}

// Both the frame position and the value follow a Catmull-Rom curve through
// the keys, so unevenly spaced keys bend the curve in time as well. The first
// and last keys get virtual neighbours five frames out, at their own values.
void KeyStore::SplineChannel(int slot) {
    const int32_t upper = FrameSlotValues.yBound();
    for (int32_t i = 0; i < LastKeyIndex(); ++i) {
        const TimelineKey& k1 = KeyList[i];
        const TimelineKey& k2 = KeyList[i + 1];
        const bool hasBefore = i >= 1;
        const bool hasAfter = i + 2 <= LastKeyIndex();
        const float x1 = static_cast<float>(k1.frame);
        const float x2 = static_cast<float>(k2.frame);
        // Worked in 64 bits so that frames near the int32 limits do not overflow. A first key at
        // frame 12 gets a virtual neighbour at 7.
        const float x0 = hasBefore ? static_cast<float>(KeyList[i - 1].frame)
                                   : static_cast<float>(int64_t{k1.frame} - 5);
        const float x3 = hasAfter ? static_cast<float>(KeyList[i + 2].frame)
                                  : static_cast<float>(int64_t{k2.frame} + 5);
        const float y1 = k1.values[slot];
        const float y2 = k2.values[slot];
        const float y0 = hasBefore ? KeyList[i - 1].values[slot] : y1;
        const float y3 = hasAfter ? KeyList[i + 2].values[slot] : y2;
        // About ten samples per frame of the segment. For example, keys at 10 and 30 give a span
        // of 20 and a step of 0.005.
        const auto step = static_cast<float>(1.0 / (int64_t{k2.frame} - k1.frame) / 10.0);

        for (float t = 0.0f; t <= 1.0f;) {
            const float pos = CatmullRomPoint(t, x0, x1, x2, x3);
            const float val = clampTo(CatmullRomPoint(t, y0, y1, y2, y3), -1.0f, 1.0f);
            // Rounds to the nearest frame, halves going up: a position of 14.5 writes frame 15.
            const double frame = std::floor(static_cast<double>(pos) + 0.5);
            if (frame > upper) return;
            // Samples that round below frame 0 are dropped, but sampling goes on.
            if (frame >= 0) FrameSlotValues(slot, static_cast<int32_t>(frame)) = val;
            // On a segment of millions of frames the step falls below the
            // resolution of t and the sum stays put; moving on to the next
            // float still reaches every frame and ends the segment.
            const float next = t + step;
            t = next > t ? next : std::nextafter(t, 2.0f);
        }
    }
}

void KeyStore::allocate(int32_t upperFrame) {
    FrameSlotValues = FloatPlane(kSlotCount - 1, upperFrame);
}

void KeyStore::fillFromSliders(const SlotSliders& sliders, int32_t FrameCount) {
    for (int k = 0; k < kSlotCount; ++k) {
        const float value = sliderFraction(sliders[k]);
        // Only frames 0..FrameCount - 1 are written; the extra frames at the top of the table keep
        // whatever the allocation left there.
        for (int32_t f = 0; f < FrameCount; ++f)
            FrameSlotValues(k, f) = value;
    }
}

// Each inner key's frame is written by both of its segments; the later one
// leaves the key's own value there.
void KeyStore::fillLinearSegments() {
    const int32_t upper = FrameSlotValues.yBound();
    for (size_t s = 0; s + 1 < KeyList.size(); ++s) {
        const TimelineKey& a = KeyList[s];
        const TimelineKey& b = KeyList[s + 1];
        // Never 0, because keys lie on distinct ascending frames.
        const double span = static_cast<double>(b.frame) - a.frame;
        // The loop is limited to the table, so a key beyond it fills only up to the table's last
        // frame. Keys at 0 and 4 with values 0 and 1 give 0.5 at frame 2.
        for (int32_t f = std::max(a.frame, 0); f <= std::min(b.frame, upper); ++f)
            for (int k = 0; k < kSlotCount; ++k) {
                const double y0 = a.values[k];
                const double y1 = b.values[k];
                FrameSlotValues(k, f) = static_cast<float>(y0 + (y1 - y0) * (f - a.frame) / span);
            }
    }
}

void KeyStore::holdEnds(int32_t FrameCount, bool limitToUnit) {
    const TimelineKey& first = KeyList.front();
    const TimelineKey& last = KeyList.back();
    // Limited to the table, so a first key lying beyond it fills no further than the table's last
    // frame.
    const int32_t headEnd = std::min(first.frame, FrameSlotValues.yBound() + 1);
    for (int k = 0; k < kSlotCount; ++k) {
        const float ownValue =
            limitToUnit ? clampTo(first.values[k], -1.0f, 1.0f) : first.values[k];
        // Uses the value the fill left at the first key's frame when it is inside the table, and
        // the key's own value otherwise.
        const float head = inTable(first.frame) ? FrameSlotValues(k, first.frame) : ownValue;
        for (int32_t f = 0; f < headEnd; ++f)
            FrameSlotValues(k, f) = head;
        // A last key beyond the table has nothing after it inside the table to hold.
        if (!inTable(last.frame)) continue;
        const float tail = FrameSlotValues(k, last.frame);
        for (int32_t f = last.frame + 1; f < FrameCount; ++f)
            FrameSlotValues(k, f) = tail;
    }
}

bool KeyStore::inTable(int64_t frame) const {
    return frame >= 0 && frame <= FrameSlotValues.yBound();
}

}  // namespace wex::timeline
