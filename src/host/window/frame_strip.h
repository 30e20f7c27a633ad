// The strip of an animated brush's frames under the host's viewer.
//
// A brush may have hundreds of frames and change many times a second while a
// program sends it frame by frame, so the strip draws a thumbnail only when
// the list shows it, once per change of the frames. Frames are numbered from
// 1, as everywhere people read them.
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QPixmap>

#include "host/window/host_images.h"
#include "pixels/pixels.h"

namespace wex::host {

class FrameStripModel : public QAbstractListModel {
    Q_OBJECT
  public:
    static constexpr int kThumbnailSide = 56;

    explicit FrameStripModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    // The frames to show (nullptr: none); they must outlive the strip or the
    // next call. Every call drops the thumbnails drawn so far.
    void show(const FrameStackSet* frames, Checkerboard shade);
    // How many thumbnails have been drawn since the strip was made.
    int thumbnailsDrawn() const { return drawn_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

  private:
    const FrameStackSet* frames_ = nullptr;
    // The frames may change before the next show(); the strip keeps to the
    // count it announced and draws only frames that still exist.
    int count_ = 0;
    Checkerboard shade_ = Checkerboard::Light;
    mutable QHash<int, QPixmap> thumbnails_;
    mutable int drawn_ = 0;
};

class FrameStrip : public QListView {
    Q_OBJECT
  public:
    explicit FrameStrip(QWidget* parent = nullptr);
    FrameStripModel& frames() { return model_; }
    const FrameStripModel& frames() const { return model_; }

  private:
    FrameStripModel model_;
};

}  // namespace wex::host
