/*
 * Loads a sequence of picture files into the host as the frames of a new animated brush.
 * loadSequence first checks every path with checkSequenceFiles. It then has the host load the
 * first file as its brush, asks for a new animated brush and opens the status window. sendFrames
 * then reloads each file in frame mode and copies the brush's four channel buffers into frame i.
 * Whether the load ends or throws, beforeClose runs before the status window closes; on failure
 * the window is closed only if it was opened, and the exception is rethrown.
 */
#include "utilities/sequence_loader.h"

#include <QFileInfo>

#include "utilities/sequence_check.h"

namespace wex {
namespace {

// Targa goes to the Targa loader and every other kind to the BMP loader; frameLoad is passed
// through unchanged.
void loadFile(HostObject& host, SequenceKind kind, const QString& path, bool frameLoad) {
    if (kind == SequenceKind::Targa)
        host.Wex_LoadTargatoBrush(path, frameLoad);
    else
        host.Wex_LoadBMPtoBrush(path, frameLoad);
}

QString sizeText(const Plane& p) {
    return QString("%1 x %2").arg(p.xBound()).arg(p.yBound());
}

void sendFrames(HostObject& host, const QStringList& paths, SequenceKind kind) {
    const int count = static_cast<int>(paths.size());
    Plane first;
    for (int i = 0; i < count; ++i) {
        loadFile(host, kind, paths[i], true);
        // Each channel is fetched right before it is set, as the host holds
        // only one brush at a time.
        Plane r = host.Wex_GetBrushRBuffer();
        // Frame 0 sets the reference size, so the size check below can never fail for it.
        if (i == 0) first = Plane(r.xBound(), r.yBound());
        if (r.xBound() != first.xBound() || r.yBound() != first.yBound())
            throw SequenceError(
                QString("\"%1\" is %2 pixels, but the sequence's frames are %3 pixels. All the "
                        "images must be the same size.")
                    .arg(QFileInfo(paths[i]).fileName(), sizeText(r), sizeText(first))
                    .toStdString());
        host.Wex_SetAnimBrushRFrame(r, i);
        host.Wex_SetAnimBrushGFrame(host.Wex_GetBrushGBuffer(), i);
        host.Wex_SetAnimBrushBFrame(host.Wex_GetBrushBBuffer(), i);
        host.Wex_SetAnimBrushAFrame(host.Wex_GetBrushABuffer(), i);
        // Next is called only between frames: for 5 files it runs 4 times.
        if (i < count - 1) host.Wex_Animbrush_Next();
        // Reports the share done before frame i: with 4 files the status shows 0, 25, 50 and 75.
        host.Wex_Status(static_cast<double>(i) / count * 100.0);
    }
}

}  // namespace

void loadSequence(HostObject& host, const QStringList& paths, SequenceKind kind,
                  const std::function<void()>& beforeClose) {
    auto tidy = [&] {
        if (beforeClose) beforeClose();
    };
    bool statusOpen = false;
    try {
        // Nothing reaches the host before every file has passed.
        checkSequenceFiles(paths, kind);
        loadFile(host, kind, paths.first(), false);
        // Passed one less than the file count, for example 4 for five files.
        host.Wex_CreateNewAnBr(static_cast<int32_t>(paths.size()) - 1);
        host.Wex_StatusOpen("Loading Sequence...");
        statusOpen = true;
        sendFrames(host, paths, kind);
    } catch (...) {
        tidy();
        try {
            if (statusOpen) host.Wex_StatusClose();
        } catch (const std::exception&) {
            // The original failure is the one worth reporting.
        }
        throw;
    }
    tidy();
    host.Wex_StatusClose();
}

}  // namespace wex
