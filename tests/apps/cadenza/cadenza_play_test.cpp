// "Play animation": the preview steps through the frames with the keyed
// values, forward or backward, the caption and the timeline following, until
// the end or a click; the sliders keep what they held.
#include <gtest/gtest.h>

#include <QTest>
#include <vector>

#include "editor_fixture.h"
#include "forms/kv_button.h"
#include "forms/kv_button3.h"
#include "forms/picture_box.h"
#include "mouse_events.h"

namespace wex {
namespace {

using testing::kFrames;

class PlayTest : public testing::EditorTest {
  protected:
    void SetUp() override {
        start();
        // Red off at the first frame, doubled at the last.
        keyAt(0, 0);
        keyAt(kFrames - 1, 512);
        c->sliders[0]->setValue(300);  // the next key's value, not a keyed one
        QObject::connect(&panel(), &EffectPanel::PreviewShown, w, [this] {
            shown.push_back({store().CurrentFrame, w->caption(), store().ResultPlanes.r(3, 3)});
        });
    }
    void keyAt(int32_t frame, int red) {
        store().CurrentFrame = frame;
        c->sliders[0]->setValue(red);
        QTest::mouseClick(c->createKey, Qt::LeftButton);
    }
    void playUntilItStops(KV_Button3* button) {
        shown.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(w->isPlaying());
        ASSERT_TRUE(QTest::qWaitFor([this] { return !w->isPlaying(); }, 10000));
    }
    std::vector<int32_t> shownFrames() const {
        std::vector<int32_t> frames;
        for (const Shown& s : shown)
            frames.push_back(s.frame);
        return frames;
    }

    struct Shown {
        int32_t frame;
        QString caption;
        uint8_t red;
    };
    std::vector<Shown> shown;
};

TEST_F(PlayTest, ForwardFromTheStartAndBackwardFromTheEndWithTheKeyedValues) {
    store().CurrentFrame = kFrames - 1;  // at the end: forward starts again at 0
    playUntilItStops(c->play[0]);
    std::vector<int32_t> forward(kFrames);
    for (int32_t f = 0; f < kFrames; ++f)
        forward[static_cast<size_t>(f)] = f;
    EXPECT_EQ(shownFrames(), forward);
    EXPECT_EQ(shown.front().caption, "Brush timeline editor  (frame 1 of  10 total)");
    EXPECT_EQ(shown.back().caption, "Brush timeline editor  (frame 10 of  10 total)");
    EXPECT_EQ(store().CurrentFrame, kFrames - 1);
    EXPECT_EQ(c->sliders[0]->value(), 300);
    // Red follows the keys, not the slider's 300: each frame shows what a
    // render makes of it.
    const std::vector<Shown> played = shown;
    QTest::mouseClick(c->render, Qt::LeftButton);
    for (int32_t f = 0; f < kFrames; ++f)
        EXPECT_EQ(played[static_cast<size_t>(f)].red, store().DestFrames.r(3, 3, f)) << f;
    EXPECT_LT(played.front().red, store().SourceFrames.r(3, 3, 0) / 4);
    EXPECT_GT(played.back().red, store().SourceFrames.r(3, 3, kFrames - 1));

    playUntilItStops(c->play[1]);
    std::vector<int32_t> backward(forward.rbegin(), forward.rend());
    EXPECT_EQ(shownFrames(), backward);
    EXPECT_EQ(store().CurrentFrame, 0);
}

TEST_F(PlayTest, AClickStopsItWhereItIs) {
    store().CurrentFrame = 0;
    QTest::mouseClick(c->play[0], Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return store().CurrentFrame >= 3; }, 10000));
    // A click on the timeline stops playing and chooses no frame.
    const int32_t at = store().CurrentFrame;
    testing::sendMouse(c->timeline, QEvent::MouseButtonPress, {1, 50}, Qt::LeftButton,
                       Qt::LeftButton);
    testing::sendMouse(c->timeline, QEvent::MouseButtonRelease, {1, 50}, Qt::LeftButton, {});
    EXPECT_FALSE(w->isPlaying());
    QTest::qWait(300);
    EXPECT_EQ(store().CurrentFrame, at);
    EXPECT_EQ(c->sliders[0]->value(), 300);
}

}  // namespace
}  // namespace wex
