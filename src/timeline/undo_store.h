// The undo store of the timeline editor: the source frames of the last render
// run, kept in "CadenzaUndo.dat" in the host's temporary folder and handed
// back to the host's animated brush on "Undo".
//
// The file, little-endian, no padding:
//   offset 0   W      brush width at the time of the run   (int32)
//          4   H      brush height                         (int32)
//          8   first  first frame of the run, 0            (int32)
//         12   last   last frame, FrameCount - 1           (int32)
//         16   step   1                                    (int32)
//         20   one record per frame in run order: the R, G and B Planes of
//              BrushPlanes, each (W + 1) x (H + 1) bytes, x fastest.
// A stopped run leaves fewer records than the header announces.
//
// The file is only ever opened without following a symbolic link, and made
// readable by its owner alone. Failures to create or write it throw
// UndoFileError; reading never hands the host a record the file does not
// hold whole.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "automation/host_object.h"
#include "effects/frame_store.h"

namespace wex::timeline {

inline constexpr char kUndoFileName[] = "CadenzaUndo.dat";

class UndoFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The undo file in the folder Wex_GetTempDir names, or "" when the host names
// no absolute folder (a file is then never written, read or deleted).
std::string undoFilePath(HostObject& host);

// Writes the undo file of one render run; closing it ends the run's file.
class UndoRecorder {
  public:
    // Replaces any old undo file by a new one holding the header for frames
    // 0..FrameCount - 1 of a BrushWidth x BrushHeight brush.
    UndoRecorder(HostObject& host, const FrameStore& store);
    ~UndoRecorder();
    UndoRecorder(const UndoRecorder&) = delete;
    UndoRecorder& operator=(const UndoRecorder&) = delete;

    const std::string& path() const { return path_; }

    // Copies source frame CurrentFrame into BrushPlanes (DefineSource), then
    // appends their R, G and B Planes as the next record.
    void SaveUndo(FrameStore& store);

  private:
    std::string path_;
    int fd_ = -1;
    int32_t W_;
    int32_t H_;
};

// "Delete undos", and "Undo" with the option off: removes the undo file;
// a missing file or any other failure is ignored.
void DeleteUndos(HostObject& host);

enum class UndoOutcome {
    Restored,      // every announced record handed over; the file is deleted
    EndedEarly,    // the file held fewer whole records than announced; it stays
    NoFile,        // nothing to undo
    SizeMismatch,  // recorded for another brush size or for frames the brush lacks
    Malformed,     // a header or a length that no run writes, or not a plain file
};

struct UndoResult {
    UndoOutcome outcome;
    int32_t recordsHandedOver = 0;
};

// "Undo" with the option on. Reads the undo file and hands each record to the
// host as frame f of its animated brush (Wex_SetAnimBrushRFrame, G, B with the
// record in ResultPlanes), then refreshes the host's brush displays. Sets
// CurrentFrame as it goes and back to 0 once every record was handed over.
// Only the whole records of a file whose header fits the editor's brush are
// handed over; anything else leaves the file in place. A failing host call
// throws HostError, a failing read UndoFileError; the file then stays too.
UndoResult replayUndo(HostObject& host, FrameStore& store);

// The message the window shows after "Undo", if any: "can't undo" whenever
// nothing could be handed over.
std::optional<std::string> undoMessage(UndoOutcome outcome);

}  // namespace wex::timeline
