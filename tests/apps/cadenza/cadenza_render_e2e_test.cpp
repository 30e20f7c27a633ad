// A render run against the stand-in host on a real bus: the editor's window
// in this process, bound to the demo host over this test's own connection
// and handed over as the start-up routine does; keys made on the timeline,
// the run started with "Render", the result read back from the host.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>
#include <memory>

#include "apps/Cadenza_pb/editor_window.h"
#include "automation/dbus_host_object.h"
#include "forms/controls.h"
#include "forms/hprop.h"
#include "forms/kv_button.h"
#include "forms/kv_button3.h"
#include "forms/picture_box.h"
#include "forms/recording_services.h"
#include "frame/hand_over.h"
#include "mouse_events.h"
#include "private_bus.h"
#include "timeline/import_brush.h"

namespace wex {
namespace {

using testing::HostProcess;
using testing::PrivateBus;
using testing::waitFor;

void pressOn(QWidget* target, QPointF at) {
    testing::sendMouse(target, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    testing::sendMouse(target, QEvent::MouseButtonRelease, at, Qt::LeftButton, {});
}

FrameStackSet hostAnimBrush(HostObject& host) {
    FrameStackSet f;
    f.r = host.Wex_GetAnimbrush_R();
    f.g = host.Wex_GetAnimbrush_G();
    f.b = host.Wex_GetAnimbrush_B();
    f.a = host.Wex_GetAnimbrush_A();
    return f;
}

// How much red a frame kept: rendered over source red, summed over the
// opaque pixels.
double redFactor(const FrameStackSet& rendered, const FrameStackSet& source, int32_t frame,
                 int32_t w, int32_t h) {
    double out = 0, in = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (source.a(x, y, frame) != 0) {
                out += rendered.r(x, y, frame);
                in += source.r(x, y, frame);
            }
    return in > 0 ? out / in : 1;
}

TEST(CadenzaRenderEndToEnd, TwoSplineKeysRenderThirtyFramesIntoTheHost) {
    PrivateBus bus;
    HostProcess hostProcess(bus, {"--headless", "--demo"});
    QDBusConnection conn = bus.connect();
    const std::unique_ptr<DBusHostObject> host = DBusHostObject::connect(conn);
    const int32_t W = host->Wex_GetBrushWidth(), H = host->Wex_GetBrushHeight();
    ASSERT_EQ(host->Wex_GetAnimbrush_Totalframes(), 29);
    const FrameStackSet source = hostAnimBrush(*host);

    RecordingServices services;
    auto window = std::make_unique<EditorWindow>(*host, services);
    ASSERT_EQ(ImportBrush(*host, services, window->editor().store), ImportResult::Imported);
    host->Wex_SendFormObject(exportWindow(*window, "Cadenza", window.get(), conn), 0);
    ASSERT_TRUE(waitFor([&] { return window->isVisible(); })) << "the host shows the window";
    const EditorControls& c = window->controls();
    ASSERT_EQ(window->editor().EffectName, "Color adjustment");
    ASSERT_EQ(c.splineToggle->value(), -1);

    // Red off at the first frame, doubled at the last; green and blue as they are.
    pressOn(c.timeline, {0, 50});
    ASSERT_EQ(window->editor().store.CurrentFrame, 0);
    c.sliders[0]->setValue(0);
    QTest::mouseClick(c.createKey, Qt::LeftButton);
    pressOn(c.timeline, {264, 50});  // round(30 * 264 / 273) = 29
    ASSERT_EQ(window->editor().store.CurrentFrame, 29);
    c.sliders[0]->setValue(512);
    QTest::mouseClick(c.createKey, Qt::LeftButton);
    ASSERT_EQ(window->editor().keys.KeyList.size(), 2u);

    QTest::mouseClick(c.render, Qt::LeftButton);
    EXPECT_TRUE(services.callsOf("messageBox").empty());

    ASSERT_EQ(host->Wex_GetAnimbrush_Totalframes(), 29);
    const FrameStackSet rendered = hostAnimBrush(*host);
    EXPECT_TRUE(rendered == window->editor().store.DestFrames);
    EXPECT_TRUE(rendered.g == source.g);
    EXPECT_TRUE(rendered.b == source.b);
    EXPECT_TRUE(rendered.a == source.a);
    // Red follows the curve: about nothing at the first frame, about the
    // source half-way, and no less than the source (here all 255) at the last.
    EXPECT_LT(redFactor(rendered, source, 0, W, H), 0.05);
    EXPECT_NEAR(redFactor(rendered, source, 15, W, H), 1.0, 0.15);
    EXPECT_GE(redFactor(rendered, source, 29, W, H), 1.0);
}

}  // namespace
}  // namespace wex
