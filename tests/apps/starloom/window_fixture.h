// The panel of Starloom_pb started on the in-process host, in a working
// folder of samples, for the tests of both its windows.
#pragma once

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>

#include "apps/Starloom_pb/animated_brush_window.h"
#include "apps/Starloom_pb/fx_brush_window.h"
#include "forms/file_list_box.h"
#include "in_process_host.h"
#include "mouse_events.h"
#include "starloom_fixture.h"

namespace wex::testing {

inline constexpr int32_t kBackground = 0x203040;
// Long enough for any render the tests ask for, in the sanitizer build too.
inline constexpr int kSettleMs = 120000;
inline constexpr int32_t kText = 0x00FFEE;

// The calls of one still brush of size S sent to a host whose mode and steps
// are as given.
inline QStringList putBrushCalls(int32_t S, const QString& mode = "Airbrush", int32_t steps = 7) {
    const QString plane = QString("plane %1x%1").arg(S);
    return {"Wex_GetBrushMode()",
            "Wex_GetBrushSteps()",
            QString("Wex_CreateEmptyBrush(%1, %1)").arg(S),
            "Wex_SetBrushRBuffer(" + plane + ")",
            "Wex_SetBrushGBuffer(" + plane + ")",
            "Wex_SetBrushBBuffer(" + plane + ")",
            "Wex_SetBrushABuffer(" + plane + ")",
            "Wex_ActivateCustomBrush()",
            "Wex_Refresh_BrushDisplays()",
            "Wex_SetBrushMode(\"" + mode + "\")",
            QString("Wex_SetBrushSteps(%1)").arg(steps)};
}

class StarloomTest : public ::testing::Test {
  protected:
    void SetUp() override {
        h.model.setInterfacePen("background", kBackground);
        h.model.setInterfacePen("text", kText);
        h.model.Wex_SetBrushMode("Airbrush");
        h.model.Wex_SetBrushSteps(7);
    }

    // The windows refer to `host`, which goes before the in-process host
    // would close them.
    void TearDown() override {
        delete dynamic_cast<QWidget*>(LocalWindows::find("/Forms/Starloom"));
    }

    // The window as the host shows it, its first render landed.
    FxBrushWindow* start() {
        if (!startStarloom(host, h.services)) return nullptr;
        w = h.window<FxBrushWindow>("Starloom");
        if (w) settle();
        return w;
    }

    // Lets the event loop run until no render of either window is under
    // way: the renders that were asked for have landed.
    void settle() {
        const auto rendering = [this] {
            const AnimatedBrushWindow* a = w->animatedWindow();
            return w->rendering() || (a && a->running());
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return !rendering(); }, kSettleMs))
            << "a render still runs after " << kSettleMs << " ms";
    }

    // Clicks a file of the list; its render starts.
    void clickFile(const QString& name) {
        const QList<QListWidgetItem*> items = w->fileList()->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        QTest::mouseClick(w->fileList()->viewport(), Qt::LeftButton, {},
                          w->fileList()->visualItemRect(items.first()).center());
        ASSERT_EQ(w->fileList()->fileName(), name);
    }
    // Clicks a file and waits for its render to land.
    void pick(const QString& name) {
        clickFile(name);
        settle();
    }

    void drag(QPointF to) {
        sendMouse(w->pad(), QEvent::MouseButtonPress, to, Qt::LeftButton, Qt::LeftButton);
        sendMouse(w->pad(), QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    }
    // Lets go of the pad and waits for the render of the new size to land.
    void release(QPointF at) {
        sendMouse(w->pad(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        settle();
    }

    // The calls from the first one starting with `prefix` on.
    QStringList callsFrom(const QString& prefix) const {
        const QStringList& all = host.calls();
        for (int i = 0; i < all.size(); ++i)
            if (all[i].startsWith(prefix)) return all.mid(i);
        return {};
    }

    // The host's brush as it stands.
    PlaneSet hostBrush() const { return h.model.brush(); }

    SampleFolder folder;
    testing::InProcessHost h;
    FussyHost fussy{h.model};
    RecordingHost host{fussy};
    FxBrushWindow* w = nullptr;
};

}  // namespace wex::testing
