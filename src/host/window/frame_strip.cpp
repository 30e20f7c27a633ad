/*
 * Serves an animated brush's frames to a horizontal list view as numbered thumbnails drawn on
 * demand. show() resets the model and empties the thumbnail cache. data() draws a frame's
 * thumbnail the first time the view asks for its decoration and keeps it until the next show().
 */
#include "host/window/frame_strip.h"

namespace wex::host {

void FrameStripModel::show(const FrameStackSet* frames, Checkerboard shade) {
    beginResetModel();
    // A null set and an empty set both leave the strip with no rows.
    frames_ = frames && !frames->r.empty() ? frames : nullptr;
    count_ = frames_ ? frames_->r.frames() : 0;
    shade_ = shade;
    thumbnails_.clear();
    endResetModel();
}

int FrameStripModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has children.
    return parent.isValid() ? 0 : count_;
}

QVariant FrameStripModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !frames_ || index.row() >= count_) return {};
    const int frame = index.row();
    if (role == Qt::DisplayRole) return QString::number(frame + 1);
    if (role == Qt::ToolTipRole) return QString("frame %1 of %2").arg(frame + 1).arg(rowCount());
    if (role != Qt::DecorationRole) return {};
    auto found = thumbnails_.constFind(frame);
    if (found != thumbnails_.constEnd()) return *found;
    // count_ still announces the number from the last show(), and the frames may have shrunk
    // since, so rows beyond the current frame count get no picture.
    if (frame >= frames_->r.frames()) return {};
    const QSize box(kThumbnailSide, kThumbnailSide);
    const QPixmap thumbnail = QPixmap::fromImage(
        fittedOverCheckerboard(frameThumbnail(*frames_, frame, box), box, shade_));
    ++drawn_;
    thumbnails_.insert(frame, thumbnail);
    return thumbnail;
}

FrameStrip::FrameStrip(QWidget* parent) : QListView(parent) {
    setModel(&model_);
    // Icon mode flowing left to right without wrapping keeps the frames in one scrolling row;
    // static movement keeps items from being dragged.
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setIconSize(QSize(FrameStripModel::kThumbnailSide, FrameStripModel::kThumbnailSide));
    // One size for every item, so the view lays out hundreds of frames
    // without asking each one for its thumbnail.
    setUniformItemSizes(true);
    setFixedHeight(96);
    setMovement(QListView::Static);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

}  // namespace wex::host
