/*
 * Writes and replays the undo file with raw POSIX descriptor I/O. UndoRecorder writes the header
 * when it is constructed, appends one record on each SaveUndo and closes the file in its
 * destructor; replay assigns the i-th record to frame first + i × step, which is frame i for the
 * header the recorder writes. replayUndo opens the file, checkUndoFile tests the header against
 * the file's length and the store, and replayRecords hands each whole record to the host. The file
 * is removed by DeleteUndos and by a full replay, and undoMessage turns an outcome into the
 * window's text.
 */
#include "timeline/undo_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "effects/process_frame.h"

namespace wex::timeline {
namespace {

// The header is five 4-byte fields, and records start at this offset.
constexpr int64_t kUndoHeaderBytes = 20;

struct UndoHeader {
    int32_t W = 0;
    int32_t H = 0;
    int32_t first = 0;
    int32_t last = 0;
    int32_t step = 0;
};
using HeaderBytes = std::array<uint8_t, kUndoHeaderBytes>;

// The bytes come out little-endian whatever the machine: byte b of field i holds bits 8b to 8b +
// 7, so W = 300 is stored as 2C 01 00 00.
HeaderBytes encodeHeader(const UndoHeader& h) {
    const std::array<int32_t, 5> fields{h.W, h.H, h.first, h.last, h.step};
    HeaderBytes bytes{};
    for (size_t i = 0; i < fields.size(); ++i)
        for (size_t b = 0; b < 4; ++b)
            bytes[4 * i + b] = static_cast<uint8_t>(static_cast<uint32_t>(fields[i]) >> (8 * b));
    return bytes;
}

UndoHeader decodeHeader(const HeaderBytes& bytes) {
    auto field = [&bytes](size_t i) {
        uint32_t v = 0;
        // Each field is read from its most significant byte (offset 4i + 3) down, the reverse of
        // encodeHeader; the final cast restores negative values.
        for (size_t b = 4; b-- > 0;)
            v = (v << 8) | bytes[4 * i + b];
        return static_cast<int32_t>(v);
    };
    return {field(0), field(1), field(2), field(3), field(4)};
}

// Bytes of one record of a W x H brush (W, H >= 0); unsigned, so that no
// size a header can hold overflows.
uint64_t recordBytes(int32_t W, int32_t H) {
    // For example, W = 3 and H = 1 give 3 × 4 × 2 = 24 bytes. With W and H at most 2^31 − 1, the
    // product stays below 3 × 2^62.
    return 3 * (uint64_t(W) + 1) * (uint64_t(H) + 1);
}

// The frames "first to last by step" visits, counting down for a negative step.
int64_t announcedFrames(const UndoHeader& h) {
    const int64_t distance = int64_t{h.last} - h.first;
    // A step pointing away from last announces no frames. Division truncates toward zero, so first
    // 9, last 0 and step −2 give −9 / −2 + 1 = 5 frames: 9, 7, 5, 3, 1. Step 0 is rejected before
    // this is called.
    if (distance != 0 && (distance < 0) != (h.step < 0)) return 0;
    return distance / h.step + 1;
}

std::string failure(const std::string& what, const std::string& path, int error) {
    return what + " " + path + ": " + std::strerror(error);
}

// A file descriptor, closed when it goes.
class OpenFile {
  public:
    explicit OpenFile(int fd) : fd_(fd) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    int fd() const { return fd_; }
    // After this call the destructor no longer closes the descriptor.
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

// Reads up to count bytes; fewer only at the end of the file.
size_t readUpTo(const OpenFile& file, uint8_t* bytes, size_t count, const std::string& path) {
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(file.fd(), bytes + done, count - done);
        // A return of 0 marks the end of the file, and an interrupted read is retried.
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            throw UndoFileError(failure("Cannot read the undo file", path, errno));
        }
        done += static_cast<size_t>(n);
    }
    return done;
}

void writeAll(int fd, const uint8_t* bytes, size_t count, const std::string& path) {
    // The loop is needed because write can store fewer bytes than asked; an interrupted write is
    // retried and any other error throws.
    while (count > 0) {
        const ssize_t n = ::write(fd, bytes, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw UndoFileError(failure("Cannot write the undo file", path, errno));
        }
        bytes += n;
        count -= static_cast<size_t>(n);
    }
}

// The R, G and B Planes of one record, read whole or not at all.
bool readRecord(const OpenFile& file, PlaneSet& record, const std::string& path) {
    for (int c = 0; c < 3; ++c) {
        Plane& plane = record.channel(c);
        // A short plane means the record is incomplete, and the caller treats that as an early
        // end.
        if (readUpTo(file, plane.data(), plane.size(), path) != plane.size()) return false;
    }
    return true;
}

struct Replay {
    UndoHeader header;
    int64_t frames = 0;        // announced by the header
    int64_t wholeRecords = 0;  // present in the file
};

// Reads the header and checks it against the file's length and the editor's
// brush: a result with an outcome ends the undo there.
std::pair<std::optional<UndoOutcome>, Replay> checkUndoFile(const OpenFile& file,
                                                            const FrameStore& store,
                                                            const std::string& path) {
    Replay r;
    struct stat st {};
    if (::fstat(file.fd(), &st) != 0)
        throw UndoFileError(failure("Cannot read the undo file", path, errno));
    HeaderBytes bytes{};
    // Anything that is not a regular file, or a file shorter than the header, is Malformed and is
    // not read further.
    if (!S_ISREG(st.st_mode) || readUpTo(file, bytes.data(), bytes.size(), path) != bytes.size())
        return {UndoOutcome::Malformed, r};
    r.header = decodeHeader(bytes);
    const UndoHeader& h = r.header;
    // A step of 0 would divide by zero in announcedFrames.
    if (h.W < 0 || h.H < 0 || h.step == 0) return {UndoOutcome::Malformed, r};
    // The brush size must match exactly, and no record is read before this check.
    if (h.W != store.BrushWidth || h.H != store.BrushHeight) return {UndoOutcome::SizeMismatch, r};

    const uint64_t record = recordBytes(h.W, h.H);
    const auto body = static_cast<uint64_t>(st.st_size - kUndoHeaderBytes);
    r.frames = announcedFrames(h);
    // For example, 24-byte records and a 60-byte body give 2 whole records with 12 bytes left
    // over.
    r.wholeRecords = static_cast<int64_t>(body / record);
    const bool trailing = body % record != 0;
    // More whole records than announced, or all of them plus leftover bytes, is a length no run
    // writes. Fewer records followed by a partial one is a stopped run and passes.
    if (r.wholeRecords > r.frames || (r.wholeRecords == r.frames && trailing))
        return {UndoOutcome::Malformed, r};
    // With no whole record, replayRecords stops at i = 0 as EndedEarly, unless the header
    // announces no frames.
    if (r.wholeRecords == 0) return {std::nullopt, r};

    // Only frames that have records are range-checked. For example, first 0, step 1 and 5 records
    // require frames 0 to 4 to lie below FrameCount.
    const int64_t lastPresent = h.first + (r.wholeRecords - 1) * h.step;
    if (std::min<int64_t>(h.first, lastPresent) < 0) return {UndoOutcome::Malformed, r};
    if (std::max<int64_t>(h.first, lastPresent) >= store.FrameCount)
        return {UndoOutcome::SizeMismatch, r};
    return {std::nullopt, r};
}

void handOver(HostObject& host, const PlaneSet& planes, int32_t frame) {
    host.Wex_SetAnimBrushRFrame(planes.r, frame);
    host.Wex_SetAnimBrushGFrame(planes.g, frame);
    host.Wex_SetAnimBrushBFrame(planes.b, frame);
}

UndoResult replayRecords(HostObject& host, FrameStore& store, const OpenFile& file, const Replay& r,
                         const std::string& path) {
    // One buffer is reused for every record.
    PlaneSet record(r.header.W, r.header.H);
    UndoResult result{UndoOutcome::Restored};
    for (int64_t i = 0; i < r.frames; ++i) {
        const int64_t frame = r.header.first + i * r.header.step;
        // CurrentFrame follows the replayed frame only while that frame is a valid index.
        if (frame >= 0 && frame < store.FrameCount)
            store.CurrentFrame = static_cast<int32_t>(frame);
        // Stopping at wholeRecords means the partial tail is never read. Records already handed
        // over stay with the host.
        if (i == r.wholeRecords || !readRecord(file, record, path)) {
            result.outcome = UndoOutcome::EndedEarly;
            break;
        }
        for (int c = 0; c < 3; ++c)
            store.ResultPlanes.channel(c) = record.channel(c);
        handOver(host, store.ResultPlanes, static_cast<int32_t>(frame));
        ++result.recordsHandedOver;
    }
    // Brush displays are refreshed only if some record was handed over.
    if (result.recordsHandedOver > 0) host.Wex_Refresh_BrushDisplays();
    return result;
}

}  // namespace

std::string undoFilePath(HostObject& host) {
    const QString folder = host.Wex_GetTempDir();
    // A relative or empty folder yields an empty path: the recorder then throws, DeleteUndos does
    // nothing and replayUndo reports NoFile.
    if (!folder.startsWith(QLatin1Char('/'))) return {};
    return QFile::encodeName(folder).toStdString() + "/" + kUndoFileName;
}

UndoRecorder::UndoRecorder(HostObject& host, const FrameStore& store)
    : path_(undoFilePath(host)), W_(store.BrushWidth), H_(store.BrushHeight) {
    if (path_.empty()) throw UndoFileError("The host names no temporary folder for the undo file.");
    // Whatever sits at the name goes first, a link included (never its
    // target); O_EXCL then refuses anything that appears in between.
    ::unlink(path_.c_str());
    OpenFile file(
        ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.fd() < 0) throw UndoFileError(failure("Cannot create the undo file", path_, errno));
    // The header announces frames 0 to FrameCount − 1 with step 1 before any record exists; a run
    // stopped early leaves fewer records, which replay reports as EndedEarly.
    const HeaderBytes header = encodeHeader({W_, H_, 0, store.FrameCount - 1, 1});
    writeAll(file.fd(), header.data(), header.size(), path_);
    // The descriptor is released only after the header is written, so a failed write still closes
    // it through OpenFile.
    fd_ = file.release();
}

// Only closing ends the file; nothing is written after the last record.
UndoRecorder::~UndoRecorder() {
    ::close(fd_);
}

void UndoRecorder::SaveUndo(FrameStore& store) {
    // DefineSource fills BrushPlanes from frame CurrentFrame, so the caller sets CurrentFrame
    // before each call.
    DefineSource(store);
    for (int c = 0; c < 3; ++c) {
        const Plane& plane = store.BrushPlanes.channel(c);
        // All three planes are checked before any is written, so a size mismatch never leaves a
        // partial record.
        if (plane.xBound() != W_ || plane.yBound() != H_)
            throw UndoFileError("The brush is no longer the size recorded in the undo file " +
                                path_ + ".");
    }
    for (int c = 0; c < 3; ++c) {
        const Plane& plane = store.BrushPlanes.channel(c);
        writeAll(fd_, plane.data(), plane.size(), path_);
    }
}

void DeleteUndos(HostObject& host) {
    const std::string path = undoFilePath(host);
    // Errors from unlink, a missing file included, are ignored.
    if (!path.empty()) ::unlink(path.c_str());
}

UndoResult replayUndo(HostObject& host, FrameStore& store) {
    const std::string path = undoFilePath(host);
    if (path.empty()) return {UndoOutcome::NoFile};
    // O_NONBLOCK keeps a fifo planted at the name from stalling the open;
    // it is then refused as not a plain file.
    const OpenFile file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    // With O_NOFOLLOW, a symbolic link at the name gives ELOOP and counts as Malformed; any other
    // open failure throws.
    if (file.fd() < 0) {
        if (errno == ENOENT) return {UndoOutcome::NoFile};
        if (errno == ELOOP) return {UndoOutcome::Malformed};
        throw UndoFileError(failure("Cannot open the undo file", path, errno));
    }
    const auto [refusal, replay] = checkUndoFile(file, store, path);
    // A refused file is left where it is.
    if (refusal) return {*refusal};
    const UndoResult result = replayRecords(host, store, file, replay, path);
    // Only a full replay deletes the file and resets CurrentFrame; after an early end, both the
    // file and CurrentFrame stay as they are.
    if (result.outcome == UndoOutcome::Restored) {
        store.CurrentFrame = 0;
        ::unlink(path.c_str());
    }
    return result;
}

std::optional<std::string> undoMessage(UndoOutcome outcome) {
    // NoFile, SizeMismatch and Malformed share one message, and EndedEarly gives none even when no
    // record was handed over.
    switch (outcome) {
        case UndoOutcome::Restored:
        case UndoOutcome::EndedEarly:
            return std::nullopt;
        case UndoOutcome::NoFile:
        case UndoOutcome::SizeMismatch:
        case UndoOutcome::Malformed:
            break;
    }
    return "can't undo";
}

}  // namespace wex::timeline
