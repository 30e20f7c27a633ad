#include "host/window/host_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <memory>

#include "in_process_host.h"

namespace wex::host {
namespace {

PlaneSet opaque(int32_t w, int32_t h) {
    PlaneSet p = testing::patternPlanes(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            p.a(x, y) = 255;
    return p;
}

// Answers the next modal dialog of type D, again and again until it has
// closed: a file dialog may still be reading its folder when first asked.
template <class D>
void whenModal(std::function<void(D*)> answer) {
    auto* poll = new QTimer(qApp);
    auto seen = std::make_shared<QPointer<D>>();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer, seen] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible() && (!*seen || *seen == dialog)) {
            *seen = dialog;
            answer(dialog);
        } else if (*seen && (!(*seen)->isVisible())) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start(50);
}

TEST(HostWindow, ViewsFollowTheModel) {
    HostModel model;
    HostWindow window(model);
    window.show();
    EXPECT_EQ(window.stripCount(), 0);

    model.setPicture(opaque(40, 30));
    EXPECT_EQ(window.pictureShown().size(), QSize(40, 30));
    EXPECT_EQ(window.pictureShown().pixelColor(3, 2).red(), model.picture().r(3, 2));

    model.setBrush(testing::patternPlanes(16, 8));
    EXPECT_EQ(window.brushShown().size(), QSize(16, 8));

    FrameStackSet anim(16, 8, 4);
    model.setAnimBrush(anim);
    EXPECT_EQ(window.stripCount(), 5);
    EXPECT_TRUE(window.statusText().contains("animated brush: 5 frames of 16 × 8"))
        << window.statusText().toStdString();

    EXPECT_TRUE(window.fieldShown().isNull());
    model.Wex_CreateFF();
    Plane fx(40, 30), fy(40, 30);
    fx.fill(255);
    fy.fill(128);
    model.Wex_SetFF(fx, fy);
    model.Wex_SetFFSettings(2.5f, 0.4f, 0, 0, 0);
    ASSERT_EQ(window.fieldShown().size(), QSize(40, 30));
    EXPECT_TRUE(window.statusText().contains("force field (power 2.5, drag 0.4)"))
        << window.statusText().toStdString();
    // A field pointing right is bright; no force is dark.
    EXPECT_GT(window.fieldShown().pixelColor(1, 1).value(), 200);
    model.Wex_FreeFF();
    EXPECT_TRUE(window.fieldShown().isNull());

    model.clearAnimBrush();
    EXPECT_EQ(window.stripCount(), 0);
    EXPECT_TRUE(window.statusText().contains("no animated brush"));
    EXPECT_TRUE(window.statusText().contains("picture 40 × 30"));
}

TEST(HostWindow, PluginsMenuStartsEachProgramByName) {
    HostModel model;
    HostWindow window(model);
    QStringList started;
    window.setLauncher([&](const QString& program) {
        started << program;
        return QString();
    });
    const QStringList programs = {"Cadenza_pb",  "Driftmap_pm", "Featherly_pb", "Starloom_pb",
                                  "Plainout_px", "Gridreel_pb", "Reelgather_pb"};
    for (const QString& p : programs) {
        QAction* action = window.pluginAction(p);
        ASSERT_NE(action, nullptr) << p.toStdString();
        action->setEnabled(true);  // the test binary has no programs beside it
        action->trigger();
    }
    EXPECT_EQ(started, programs);
    EXPECT_EQ(window.pluginAction("Raw Saver"), nullptr);
}

TEST(HostWindow, DialogCallsReturnWhatTheDialogsReturn) {
    HostModel model;
    HostWindow window(model);
    window.show();

    whenModal<QMessageBox>([](QMessageBox* box) { box->accept(); });
    model.Wex_MessageBox("Hello");
    EXPECT_EQ(model.messages(), QStringList{"Hello"});

    // File and folder requests go to the same dialogs object; a cancelled
    // folder request keeps the folder it started from.
    whenModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(model.Wex_RequestFile_save("Save a Raw file", "", "raw(*.raw)|*.raw"), "");
    whenModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(model.Wex_DirectoryBrowse("/tmp"), "/tmp");
}

TEST(HostWindow, StatusCallsShowAProgressWindow) {
    HostModel model;
    HostWindow window(model);
    window.show();
    model.Wex_StatusOpen("Loading Sequence...");
    model.Wex_Status(50);
    auto* progress = window.findChild<QProgressDialog*>();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->labelText(), "Loading Sequence...");
    EXPECT_EQ(progress->value(), 500);
    model.Wex_StatusClose();
    EXPECT_FALSE(progress->isVisible());
}

}  // namespace
}  // namespace wex::host
