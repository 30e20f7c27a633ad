// `wexfield effect`: one effect of the editor's catalogue over every frame,
// with slot values set once or keyed on frames and interpolated exactly as
// the editor's render interpolates them (the same key store and the same
// per-frame slot values), so the same keys give the same frames.
//
// Slots are named by their caption on the editor's panel (any case) or by
// their number on it, from 1. Values are in the slider's units; a value
// outside the slider's range is limited to it, as the slider would, with a
// warning. Frames are counted from 1, as the editor's title counts them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/report.h"
#include "effects/effect.h"
#include "effects/frame_store.h"
#include "timeline/catalogue.h"
#include "timeline/keys.h"

namespace wex::cli {

struct EffectRequest {
    std::string name;
    std::vector<std::string> sets;  // "SLOT=VALUE"
    std::vector<std::string> keys;  // "FRAME:SLOT=VALUE,SLOT=VALUE,..."
    std::string keysFile;           // a JSON file of settings and keys, see the manual
    std::optional<bool> spline;     // --spline or --linear; the editor's default is spline
};

// The catalogue entry of an effect typed in any case; a usage error that
// suggests the closest name otherwise.
const CatalogueEntry& findEffectNamed(std::string_view typed);

// The catalogue as `wexfield effect --list` prints it: each group, each of
// its effects with its slots' captions, ranges and defaults.
std::string catalogueListing();

// The request resolved against the catalogue for a run of frameCount frames.
class EffectJob {
  public:
    // Throws usage errors for unknown slots, malformed values or keys;
    // out-of-range values are limited with a warning in `report`.
    EffectJob(const EffectRequest& request, int frameCount, Report& report);

    const std::string& listEntry() const { return listEntry_; }
    std::string name() const;
    // Whether frames must be processed one after another (see
    // dependsOnEarlierFrames).
    bool sequential() const;
    const timeline::SlotSliders& sliders() const { return sliders_; }
    // The slot values of frame f (from 0), as the editor's render uses them.
    Slots slotsFor(int frame) const;
    // The sliders' own values, as a preview uses them.
    Slots sliderSlots() const;

  private:
    std::string listEntry_;
    const CatalogueEntry* entry_;
    timeline::SlotSliders sliders_;
    timeline::KeyStore keys_;
};

// What effects ask of a host, answered as a host whose brush has the frames'
// size would answer: its gradients and its paper.
class StandaloneEffectHost : public EffectHost {
  public:
    StandaloneEffectHost(int32_t width, int32_t height);
    Plane gradient(int16_t index) override;
    int32_t paperWidth() override { return paper_.xBound(); }
    int32_t paperHeight() override { return paper_.yBound(); }
    Plane bump() override { return paper_; }
    int32_t brushWidth() override { return width_; }
    int32_t brushHeight() override { return height_; }

  private:
    int32_t width_;
    int32_t height_;
    // The host's own, made once for every worker of the run.
    const std::array<Plane, 8>& gradients_;
    const Plane& paper_;
};

// One worker's own frame store and effect state. A run whose effect depends
// on earlier frames uses one worker for every frame, in order.
class EffectWorker {
  public:
    EffectWorker(int32_t width, int32_t height, int frameCount);

    // The render's view of frame `frame` (from 0): its result for `source`.
    PlaneSet render(const EffectJob& job, int frame, PlaneSet&& source);
    // What the editor's preview does before a render: the frame processed
    // with the sliders' values and the render flags down. Effects that move
    // something on from frame to frame (the flakes of "Snowfall") start from
    // what it leaves.
    void preview(const EffectJob& job, PlaneSet&& firstFrame);

  private:
    StandaloneEffectHost host_;
    FrameStore store_;
    EffectState state_;
};

}  // namespace wex::cli
