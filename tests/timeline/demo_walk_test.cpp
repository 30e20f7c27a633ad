// Every entry of the effect list through ProccessFrame on the demo's animated
// brush, frame by frame as the preview and the render run call it.
#include <gtest/gtest.h>

#include "effects/process_frame.h"
#include "host/model/demo_data.h"
#include "host/model/host_model.h"
#include "timeline/catalogue.h"
#include "timeline/editor.h"

namespace wex {
namespace {

FrameStore demoStore() {
    FrameStore s;
    const FrameStackSet frames = host::demo::animBrush();
    s.BrushWidth = frames.r.xBound();
    s.BrushHeight = frames.r.yBound();
    s.BrushPlanes = host::demo::brush();
    s.ResultPlanes = s.BrushPlanes;
    s.FrameCount = frames.r.frames();
    s.SourceFrames = frames;
    s.DestFrames = FrameStackSet(s.BrushWidth, s.BrushHeight, s.FrameCount - 1);
    return s;
}

// Settings away from the defaults, several of which leave a frame as it is.
Slots settings(const CatalogueEntry& entry) {
    Slots v{};
    for (size_t k = 0; k < entry.params.size(); ++k) {
        const SlotSetup& p = entry.params[k];
        v[k] = static_cast<float>(p.min + (p.max - p.min) * 7 / 10);
    }
    return v;
}

TEST(DemoWalk, EveryEntryRunsOverEveryFrameAsPreviewAndAsRender) {
    host::HostModel model;
    host::demo::load(model);
    HostEffects host(model);
    ASSERT_EQ(model.animBrush().r.frames(), 30);

    for (const CatalogueEntry& entry : effectCatalogue()) {
        const std::string text(entry.text);
        const bool header = isGroupHeader(text);
        for (uint8_t flag : {uint8_t(0), uint8_t(255)}) {
            FrameStore store = demoStore();
            EffectState state;
            state.host = &host;
            // Choosing an effect previews it first, as the editor does.
            ProccessFrame(store, state, text, settings(entry), {});
            state.flags = {flag, flag};
            int changed = 0;
            for (int32_t f = 0; f < store.FrameCount; ++f) {
                store.CurrentFrame = f;
                std::string caption;
                ProccessFrame(store, state, text, settings(entry),
                              [&](const std::string& c) { caption = c; });
                ASSERT_EQ(caption, frameCaption(f, 30)) << text;
                if (store.ResultPlanes != store.BrushPlanes) ++changed;
            }
            if (header)
                EXPECT_EQ(changed, 0) << text;
            else
                EXPECT_GT(changed, 0) << text << " with flags " << int(flag);
        }
    }
}

}  // namespace
}  // namespace wex
