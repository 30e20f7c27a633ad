/*
 * Copies the host's custom brush and animated brush into the frame store, checking every reported
 * size and array bound first. The brush sizes and Planes are read and checked in locals, then
 * committed together with CurrentFrame and FrameCount reset to 0. The frames are handled the same
 * way: all four source channels are checked before SourceFrames, DestFrames and FrameCount are
 * stored. A HostError from any check leaves the store as the last completed commit left it.
 */
#include "timeline/import_brush.h"

#include <algorithm>
#include <limits>

#include "forms/services.h"

namespace wex {
namespace {

QString boundsText(int32_t x, int32_t y) {
    return QString("(%1, %2)").arg(x).arg(y);
}

// Negative sizes are refused here so that later bound checks and allocations never see them.
void requireSize(const char* method, const char* what, int32_t value) {
    if (value < 0)
        throw HostError(method, QString("the host reported a brush %1 of %2; a size cannot be "
                                        "negative")
                                    .arg(what)
                                    .arg(value));
}

// The effects read one column and one row beyond the brush's pixels.
Plane brushPlane(const char* method, Plane plane, int32_t W, int32_t H) {
    // A W x H brush needs bounds of at least W and H, indices 0..W and 0..H. For example, a 10 x 8
    // brush needs xBound >= 10 and yBound >= 8.
    if (plane.xBound() < W || plane.yBound() < H)
        throw HostError(method, QString("the host handed over a Plane with bounds %1, smaller than "
                                        "the %2 x %3 brush it reported (bounds %4 needed)")
                                    .arg(boundsText(plane.xBound(), plane.yBound()))
                                    .arg(W)
                                    .arg(H)
                                    .arg(boundsText(W, H)));
    return plane;
}

FrameStack animChannel(const char* method, FrameStack frames, int32_t W, int32_t H,
                       int32_t FrameCount) {
    // FrameStacks need indices up to W - 1, H - 1 and FrameCount - 1. For example, W = 10, H = 8
    // and 3 frames need bounds of at least 9, 7 and 2.
    if (frames.xBound() < W - 1 || frames.yBound() < H - 1 || frames.fBound() < FrameCount - 1)
        throw HostError(method, QString("the host handed over frames with bounds %1 and %2 frames, "
                                        "fewer than the %3 frames of %4 x %5 it reported")
                                    .arg(boundsText(frames.xBound(), frames.yBound()))
                                    .arg(frames.frames())
                                    .arg(FrameCount)
                                    .arg(W)
                                    .arg(H));
    return frames;
}

// The row bound every Plane of the store holds.
int32_t heldRows(const FrameStore& store) {
    // Starts at the int32 maximum, so the smallest yBound among all eight Planes decides.
    int32_t rows = std::numeric_limits<int32_t>::max();
    for (int c = 0; c < 4; ++c)
        rows = std::min(
            {rows, store.BrushPlanes.channel(c).yBound(), store.ResultPlanes.channel(c).yBound()});
    return rows;
}

}  // namespace

ImportResult ImportBrush(HostObject& host, Services& services, FrameStore& store) {
    const int32_t H = host.Wex_GetBrushHeight();
    const int32_t W = host.Wex_GetBrushWidth();
    // Width 0 is tested before requireSize runs, so a negative height here is clamped to 0 instead
    // of throwing.
    if (W == 0) {
        // The store keeps its Planes; a height beyond the rows they hold
        // would send the effects' row loops past them.
        store.BrushWidth = 0;
        // For example, held rows of 50 and a reported height of 80 give BrushHeight 50. The outer
        // max keeps the clamp's upper bound at or above 0, because std::clamp needs lo <= hi.
        store.BrushHeight = std::clamp(H, 0, std::max(heldRows(store), 0));
        services.messageBox("No custom brush defined");
        return ImportResult::NoBrush;
    }
    requireSize("Wex_GetBrushWidth", "width", W);
    requireSize("Wex_GetBrushHeight", "height", H);

    // All four Planes pass their checks before the store is touched, so a throw partway leaves the
    // store unchanged.
    PlaneSet brush;
    brush.r = brushPlane("Wex_GetBrushRBuffer", host.Wex_GetBrushRBuffer(), W, H);
    brush.g = brushPlane("Wex_GetBrushGBuffer", host.Wex_GetBrushGBuffer(), W, H);
    brush.b = brushPlane("Wex_GetBrushBBuffer", host.Wex_GetBrushBBuffer(), W, H);
    brush.a = brushPlane("Wex_GetBrushABuffer", host.Wex_GetBrushABuffer(), W, H);
    store.BrushWidth = W;
    store.BrushHeight = H;
    // The copy into ResultPlanes must come before the move, or it would copy a moved-from set.
    store.ResultPlanes = brush;
    store.BrushPlanes = std::move(brush);
    // From here on no frame operation reads SourceFrames or DestFrames until
    // frames of this brush's size are in.
    store.CurrentFrame = 0;
    // If the animated brush is missing or refused, FrameCount 0 keeps frame operations away from
    // frames sized for an earlier brush.
    store.FrameCount = 0;

    const int32_t total = host.Wex_GetAnimbrush_Totalframes();
    if (total == 0) {
        services.messageBox("No animbrush defined");
        return ImportResult::NoAnimBrush;
    }
    // The host reports the last frame index, so the int32 maximum would overflow when 1 is added
    // below.
    if (total < 0 || total == std::numeric_limits<int32_t>::max())
        throw HostError("Wex_GetAnimbrush_Totalframes",
                        QString("the host reported %1 as its last frame index").arg(total));
    // For example, a total of 4 gives 5 frames, 0..4, and DestFrames bounds up to frame 4.
    const int32_t FrameCount = total + 1;
    FrameStackSet dest(W, H, FrameCount - 1);
    FrameStackSet source;
    source.r = animChannel("Wex_GetAnimbrush_R", host.Wex_GetAnimbrush_R(), W, H, FrameCount);
    source.g = animChannel("Wex_GetAnimbrush_G", host.Wex_GetAnimbrush_G(), W, H, FrameCount);
    source.b = animChannel("Wex_GetAnimbrush_B", host.Wex_GetAnimbrush_B(), W, H, FrameCount);
    source.a = animChannel("Wex_GetAnimbrush_A", host.Wex_GetAnimbrush_A(), W, H, FrameCount);
    store.SourceFrames = std::move(source);
    store.DestFrames = std::move(dest);
    // FrameCount is set last, only once both stacks are in place.
    store.FrameCount = FrameCount;
    return ImportResult::Imported;
}

}  // namespace wex
