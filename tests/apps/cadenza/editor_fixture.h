// The editor's window on the host model: a brush of kW x kH with kFrames
// animated frames, and the controls as a test reaches them.
#pragma once

#include <gtest/gtest.h>

#include <QListWidget>
#include <functional>

#include "apps/Cadenza_pb/editor_window.h"
#include "forms/controls.h"
#include "forms/hprop.h"
#include "in_process_host.h"
#include "timeline/painters.h"

namespace wex::testing {

constexpr int32_t kW = 20, kH = 12, kFrames = 10;

inline FrameStackSet animFrames(int32_t w, int32_t h, int32_t count, uint8_t alpha) {
    FrameStackSet f(w, h, count - 1);
    for (int32_t i = 0; i < count; ++i)
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                f.r(x, y, i) = static_cast<uint8_t>(x * 9 + i * 20);
                f.g(x, y, i) = static_cast<uint8_t>(y * 17 + i);
                f.b(x, y, i) = static_cast<uint8_t>(200 - i * 7);
                f.a(x, y, i) = alpha;
            }
    return f;
}

// What a canvas of the given size shows after a painter ran on it alone.
inline QImage painted(QSize size, const std::function<void(const PixelView&)>& paint) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    paint({reinterpret_cast<uint32_t*>(image.bits()), image.width(), image.height(),
           image.bytesPerLine() / 4});
    return image;
}

class EditorTest : public ::testing::Test {
  protected:
    void start(uint8_t alpha = 255) { startOn(kW, kH, animFrames(kW, kH, kFrames, alpha)); }
    // Starts the editor on a brush of w x h whose animated brush is `frames`.
    void startOn(int32_t width, int32_t height, const FrameStackSet& frames) {
        h.model.setBrush(testing::patternPlanes(width, height));
        h.model.setAnimBrush(frames);
        ASSERT_TRUE(startCadenza(h.host, h.services));
        w = h.window<EditorWindow>("Cadenza");
        ASSERT_NE(w, nullptr);
        c = &w->controls();
    }
    void choose(const QString& entry) {
        const QList<QListWidgetItem*> found = c->effectList->findItems(entry, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << entry.toStdString();
        c->effectList->setCurrentItem(found.first());
    }
    // The slots shown, as "caption value min..max".
    QStringList shownSlots() const {
        QStringList out;
        for (int k = 0; k < kSlotCount; ++k) {
            if (c->sliders[k]->isHidden()) continue;
            EXPECT_FALSE(c->slotCaptions[k]->isHidden());
            out << QString("%1 %2 %3..%4")
                       .arg(c->slotCaptions[k]->text())
                       .arg(c->sliders[k]->value())
                       .arg(c->sliders[k]->min())
                       .arg(c->sliders[k]->max());
        }
        return out;
    }
    EffectPanel& panel() { return w->panel(); }
    FrameStore& store() { return w->editor().store; }

    testing::InProcessHost h;
    EditorWindow* w = nullptr;
    const EditorControls* c = nullptr;
};

}  // namespace wex::testing
