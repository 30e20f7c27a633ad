// The timeline editor's undo file, replayed into a real host model. The first
// three bytes give the editor's brush (width, height, frame count), the rest
// is the file as it lies in the host's temporary folder. Besides surviving any
// file, the replay must hand the host no more records than the file holds
// whole, and leave the editor's current frame inside its brush.
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/model/host_model.h"
#include "timeline/undo_store.h"

namespace {

using namespace wex;

struct Editor {
    FrameStore store;
    explicit Editor(const uint8_t* shape) {
        store.BrushWidth = 1 + shape[0] % 16;
        store.BrushHeight = 1 + shape[1] % 16;
        store.FrameCount = 1 + shape[2] % 8;
        store.BrushPlanes = PlaneSet(store.BrushWidth, store.BrushHeight);
        store.ResultPlanes = PlaneSet(store.BrushWidth, store.BrushHeight);
    }
};

host::HostModel& hostModel() {
    static QTemporaryDir folder;
    static host::HostModel model(host::HostModel::Options{folder.path()});
    return model;
}

[[noreturn]] void finding(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kShapeBytes = 3;
    constexpr size_t kHeaderBytes = 20;
    if (size < kShapeBytes) return 0;
    Editor editor(data);
    FrameStore& store = editor.store;
    host::HostModel& host = hostModel();
    host.setAnimBrush(FrameStackSet(store.BrushWidth, store.BrushHeight, store.FrameCount - 1));

    const std::string path = timeline::undoFilePath(host);
    const size_t fileBytes = size - kShapeBytes;
    // A new file each time: truncating one in place makes some file systems
    // write it out on close, which would slow every input down.
    std::filesystem::remove(path);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data + kShapeBytes),
               static_cast<std::streamsize>(fileBytes));

    timeline::UndoResult result{timeline::UndoOutcome::NoFile};
    try {
        result = timeline::replayUndo(host, store);
    } catch (const timeline::UndoFileError&) {
        return 0;
    }
    // No record is larger than the one of the editor's brush: a header for
    // another size is refused before anything is handed over.
    const size_t recordBytes = 3 * size_t(store.BrushWidth + 1) * size_t(store.BrushHeight + 1);
    const size_t wholeRecords =
        fileBytes < kHeaderBytes ? 0 : (fileBytes - kHeaderBytes) / recordBytes;
    if (static_cast<size_t>(result.recordsHandedOver) > wholeRecords)
        finding("more records handed over than the file holds");
    if (store.CurrentFrame < 0 || store.CurrentFrame >= store.FrameCount)
        finding("the current frame left the editor's brush");
    return 0;
}
