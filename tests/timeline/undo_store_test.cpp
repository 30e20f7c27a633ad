// The undo file: its layout as a render run writes it, the replay into the
// host's animated brush, and files the replay must refuse or cut short.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "automation/recording_host.h"
#include "host/model/host_model.h"
#include "timeline/undo_store.h"

namespace wex::timeline {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The 20-byte file header: width, height, first frame, last frame and step, each as four
// little-endian bytes.
Bytes header(int32_t W, int32_t H, int32_t first, int32_t last, int32_t step) {
    Bytes bytes;
    for (const int32_t field : {W, H, first, last, step})
        for (int b = 0; b < 4; ++b)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(field) >> (8 * b)));
    return bytes;
}

// The whole file as bytes; a file that can't be opened reads as empty.
Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Source frames whose bytes tell frame, channel and position apart.
FrameStackSet sourceFrames(int32_t w, int32_t h, int32_t frames) {
    // Values cover the spare column and row too; x = 2, y = 1, frame 3, channel 1 gives 6 + 5 + 33
    // + 60 = 104, wrapped to a byte.
    FrameStackSet set(w, h, frames - 1);
    for (int c = 0; c < 4; ++c)
        for (int32_t f = 0; f < frames; ++f)
            for (int32_t y = 0; y <= h; ++y)
                for (int32_t x = 0; x <= w; ++x)
                    set.channel(c)(x, y, f) = static_cast<uint8_t>(x * 3 + y * 5 + f * 11 + c * 60);
    return set;
}

// Channel c of frame f as a record holds it: the frame's pixels, and 0 in the
// spare column and row, which the frame copy leaves alone.
Plane recorded(const FrameStackSet& source, int c, int32_t f) {
    const FrameStack& stack = source.channel(c);
    // Built from the stack's bounds but filled only below them, so a 64 x 32 frame gives the 65 x
    // 33 plane of 2145 bytes that a record stores per channel.
    Plane plane(stack.xBound(), stack.yBound());
    for (int32_t y = 0; y < stack.yBound(); ++y)
        for (int32_t x = 0; x < stack.xBound(); ++x)
            plane(x, y) = stack(x, y, f);
    return plane;
}

class UndoStoreTest : public ::testing::Test {
  protected:
    UndoStoreTest() { useBrush(64, 32, 30); }

    // The editor's store and the host's brushes, W x H with that many frames.
    // The host's animated brush holds the "rendered" frames: every byte 7.
    void useBrush(int32_t w, int32_t h, int32_t frames) {
        store_.BrushWidth = w;
        store_.BrushHeight = h;
        store_.FrameCount = frames;
        store_.CurrentFrame = 0;
        store_.BrushPlanes = PlaneSet(w, h);
        store_.ResultPlanes = PlaneSet(w, h);
        store_.SourceFrames = sourceFrames(w, h, frames);
        model_.setBrush(PlaneSet(w, h));
        // Every byte of the host's animated brush starts at 7, so a restored frame can be told
        // from one the replay left alone.
        FrameStackSet rendered(w, h, frames - 1);
        for (int c = 0; c < 4; ++c)
            rendered.channel(c).fill(7);
        model_.setAnimBrush(rendered);
    }

    // A render run with "Save undos" on that finishes frames 0..done - 1.
    void recordRun(int32_t done) {
        // Constructing the recorder starts the file: a run over no frames still leaves a header.
        UndoRecorder recorder(host_, store_);
        for (int32_t f = 0; f < done; ++f) {
            store_.CurrentFrame = f;
            // One record per finished frame, holding the source frame that CurrentFrame names.
            recorder.SaveUndo(store_);
        }
    }

    UndoResult undo() {
        host_.clear();
        return replayUndo(host_, store_);
    }

    // Frame f of the host's animated brush holds source frame f in R, G, B.
    bool restored(int32_t f) const {
        // Only R, G and B are compared, since the replay leaves the animated brush's alpha as it
        // was rendered.
        for (int c = 0; c < 3; ++c)
            if (model_.animBrush().channel(c).framePlane(f) != recorded(store_.SourceFrames, c, f))
                return false;
        return true;
    }

    QStringList handOverCalls(int32_t records) const {
        // Expected call names: the temp folder query first, three channel calls per record handed
        // over, and a refresh only when at least one record went over.
        QStringList calls{"Wex_GetTempDir"};
        for (int32_t i = 0; i < records; ++i)
            calls << "Wex_SetAnimBrushRFrame"
                  << "Wex_SetAnimBrushGFrame"
                  << "Wex_SetAnimBrushBFrame";
        if (records > 0) calls << "Wex_Refresh_BrushDisplays";
        return calls;
    }

    // The undo file inside the host's temp folder, under the test's own temporary directory.
    std::string path() const { return (dir_.filePath("temp") + "/CadenzaUndo.dat").toStdString(); }
    // One record: frame f's R, G and B planes in that order, 3 x 2145 bytes for a 64 x 32 brush.
    Bytes record(int32_t f) const {
        Bytes bytes;
        for (int c = 0; c < 3; ++c) {
            const Plane plane = recorded(store_.SourceFrames, c, f);
            bytes.insert(bytes.end(), plane.data(), plane.data() + plane.size());
        }
        return bytes;
    }

    // dir_ is declared before model_, so the temporary folder exists when model_ is built from its
    // path.
    QTemporaryDir dir_;
    host::HostModel model_{host::HostModel::Options{dir_.filePath("temp")}};
    RecordingHost host_{model_};
    FrameStore store_;
};

TEST_F(UndoStoreTest, ThirtyFramesOf64x32WriteTheExactLayout) {
    recordRun(30);
    const Bytes file = readFile(path());
    ASSERT_EQ(file.size(), 193'070u);  // 20 + 30 x 3 x (65 x 33)
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 20), header(64, 32, 0, 29, 1));
    for (int32_t f = 0; f < 30; ++f) {
        // Record f starts at byte 20 + f x 6435.
        const auto at = file.begin() + 20 + f * 3 * 2145;
        EXPECT_EQ(Bytes(at, at + 3 * 2145), record(f)) << "record " << f;
    }
    struct stat st {};
    ASSERT_EQ(::stat(path().c_str(), &st), 0);
    // The file is readable and writable by its owner alone: mode 0600.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(UndoStoreTest, UndoHandsEveryRecordToTheAnimatedBrushAndDeletesTheFile) {
    recordRun(30);
    store_.CurrentFrame = 29;
    const FrameStack renderedAlpha = model_.animBrush().a;
    const UndoResult result = undo();
    EXPECT_EQ(result.outcome, UndoOutcome::Restored);
    EXPECT_EQ(result.recordsHandedOver, 30);
    EXPECT_EQ(host_.names(), handOverCalls(30));
    // Call 0 is the temp folder query and calls 1 to 3 carry frame 0, so call 4 is frame 1's red,
    // passed as a 64 x 32 plane.
    EXPECT_EQ(host_.calls()[4], "Wex_SetAnimBrushRFrame(plane 64x32, 1)");
    for (int32_t f = 0; f < 30; ++f)
        EXPECT_TRUE(restored(f)) << "frame " << f;
    EXPECT_EQ(model_.animBrush().a, renderedAlpha);
    // ResultPlanes holds the last record handed over, frame 29, and a full replay puts
    // CurrentFrame back at 0.
    EXPECT_EQ(store_.ResultPlanes.g, recorded(store_.SourceFrames, 1, 29));
    EXPECT_EQ(store_.CurrentFrame, 0);
    EXPECT_FALSE(fs::exists(path()));
    EXPECT_EQ(undoMessage(result.outcome), std::nullopt);
}

TEST_F(UndoStoreTest, ARunStoppedAfterFrame5LeavesSixRecordsThatUndoHandsOver) {
    recordRun(6);
    const Bytes file = readFile(path());
    ASSERT_EQ(file.size(), 38'630u);  // 20 + 6 x 3 x 2145
    // The header still names frames 0 to 29 although only six records follow.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 20), header(64, 32, 0, 29, 1));

    const UndoResult result = undo();
    EXPECT_EQ(result.outcome, UndoOutcome::EndedEarly);
    EXPECT_EQ(result.recordsHandedOver, 6);
    EXPECT_EQ(host_.names(), handOverCalls(6));
    for (int32_t f = 0; f < 6; ++f)
        EXPECT_TRUE(restored(f)) << "frame " << f;
    EXPECT_FALSE(restored(6));
    // After an early end CurrentFrame equals the number of records handed over, and the file stays
    // for another try.
    EXPECT_EQ(store_.CurrentFrame, 6);
    EXPECT_EQ(readFile(path()), file);
    EXPECT_EQ(undoMessage(result.outcome), std::nullopt);
}

TEST_F(UndoStoreTest, AnotherBrushSizeCannotUndo) {
    recordRun(30);
    const Bytes file = readFile(path());
    // A brush one row taller than the recorded 64 x 32 is refused before any record reaches the
    // host, and the file stays.
    useBrush(64, 33, 30);
    const UndoResult result = undo();
    EXPECT_EQ(result.outcome, UndoOutcome::SizeMismatch);
    EXPECT_EQ(undoMessage(result.outcome), "can't undo");
    EXPECT_EQ(host_.names(), handOverCalls(0));
    EXPECT_EQ(readFile(path()), file);
}

TEST_F(UndoStoreTest, RecordsForFramesTheBrushLacksCannotBeUndone) {
    recordRun(12);
    // Twelve records for a ten-frame brush are refused as a whole rather than cut at frame 9.
    useBrush(64, 32, 10);
    EXPECT_EQ(undo().outcome, UndoOutcome::SizeMismatch);
    EXPECT_EQ(host_.names(), handOverCalls(0));
}

// Files no run writes: each ends the undo before anything reaches the host,
// and stays where it is.
TEST_F(UndoStoreTest, MalformedFilesEndCleanly) {
    const Bytes one = record(0);
    auto join = [](Bytes a, const std::vector<Bytes>& parts) {
        for (const Bytes& p : parts)
            a.insert(a.end(), p.begin(), p.end());
        return a;
    };
    Bytes shortHeader = header(64, 32, 0, 29, 1);
    // One byte short of the 20-byte header.
    shortHeader.pop_back();
    struct Case {
        const char* what;
        Bytes file;
    };
    // Frames 0 to 1 with step 1 name two records where three follow; a step of -1 from 0 never
    // reaches 29.
    const Case cases[] = {
        {"empty", {}},
        {"header cut short", shortHeader},
        {"step 0", join(header(64, 32, 0, 29, 0), {one})},
        {"negative width", join(header(-1, 32, 0, 29, 1), {one})},
        {"negative height", join(header(64, -7, 0, 29, 1), {one})},
        {"more records than frames", join(header(64, 32, 0, 1, 1), {one, one, one})},
        {"bytes after the last frame", join(header(64, 32, 0, 1, 1), {one, one, {0}})},
        {"range running away from its end", join(header(64, 32, 0, 29, -1), {one})},
        {"frames below 0", join(header(64, 32, -1, 29, 1), {one})},
    };
    for (const Case& c : cases) {
        writeFile(path(), c.file);
        const UndoResult result = undo();
        EXPECT_EQ(result.outcome, UndoOutcome::Malformed) << c.what;
        EXPECT_EQ(undoMessage(result.outcome), "can't undo") << c.what;
        EXPECT_EQ(host_.names(), handOverCalls(0)) << c.what;
        EXPECT_EQ(readFile(path()), c.file) << c.what;
    }
}

TEST_F(UndoStoreTest, ARecordCutShortIsNeverHandedOver) {
    Bytes file = header(64, 32, 0, 29, 1);
    for (const int32_t f : {0, 1})
        for (const uint8_t b : record(f))
            file.push_back(b);
    const Bytes cut = record(2);
    // 3000 of record 2's 6435 bytes: the partial record is dropped, so only frames 0 and 1 go over
    // and ResultPlanes keeps frame 1's red.
    file.insert(file.end(), cut.begin(), cut.begin() + 3000);
    writeFile(path(), file);

    const UndoResult result = undo();
    EXPECT_EQ(result.outcome, UndoOutcome::EndedEarly);
    EXPECT_EQ(result.recordsHandedOver, 2);
    EXPECT_EQ(host_.names(), handOverCalls(2));
    EXPECT_FALSE(restored(2));
    EXPECT_EQ(store_.ResultPlanes.r, recorded(store_.SourceFrames, 0, 1));
    EXPECT_EQ(store_.CurrentFrame, 2);
    EXPECT_EQ(readFile(path()), file);
}

TEST_F(UndoStoreTest, ANegativeStepCountsDown) {
    // A header running from frame 2 down to 0 with step -1, the records following in that order.
    Bytes file = header(64, 32, 2, 0, -1);
    for (const int32_t f : {2, 1, 0})
        for (const uint8_t b : record(f))
            file.push_back(b);
    writeFile(path(), file);

    EXPECT_EQ(undo().outcome, UndoOutcome::Restored);
    // Each record takes three calls after the temp folder query, so calls 1 and 7 open the first
    // and third records: frames 2 and 0.
    EXPECT_EQ(host_.calls()[1], "Wex_SetAnimBrushRFrame(plane 64x32, 2)");
    EXPECT_EQ(host_.calls()[7], "Wex_SetAnimBrushRFrame(plane 64x32, 0)");
    for (int32_t f = 0; f < 3; ++f)
        EXPECT_TRUE(restored(f)) << "frame " << f;
    EXPECT_FALSE(fs::exists(path()));
}

TEST_F(UndoStoreTest, ARunOverNoFramesUndoesNothing) {
    store_.FrameCount = 0;
    recordRun(0);
    // With no frames the header's last frame is FrameCount - 1 = -1 and no record follows.
    EXPECT_EQ(readFile(path()), header(64, 32, 0, -1, 1));
    const UndoResult result = undo();
    EXPECT_EQ(result.outcome, UndoOutcome::Restored);
    EXPECT_EQ(result.recordsHandedOver, 0);
    EXPECT_EQ(host_.names(), handOverCalls(0));
    EXPECT_FALSE(fs::exists(path()));
}

TEST_F(UndoStoreTest, WithoutAFileThereIsNothingToUndo) {
    const UndoResult result = undo();
    EXPECT_EQ(result.outcome, UndoOutcome::NoFile);
    EXPECT_EQ(undoMessage(result.outcome), "can't undo");
    EXPECT_EQ(host_.names(), handOverCalls(0));
}

TEST_F(UndoStoreTest, ANewRunReplacesTheOldFile) {
    recordRun(30);
    recordRun(2);
    // The second run truncates the file to 20 + 2 x 6435 bytes, leaving none of the thirty earlier
    // records.
    EXPECT_EQ(readFile(path()).size(), 20u + 2 * 3 * 2145);
}

TEST_F(UndoStoreTest, DeleteUndosRemovesTheFileAndIgnoresAMissingOne) {
    recordRun(3);
    DeleteUndos(host_);
    EXPECT_FALSE(fs::exists(path()));
    EXPECT_NO_THROW(DeleteUndos(host_));
}

TEST_F(UndoStoreTest, TheRecorderReplacesALinkWithoutTouchingItsTarget) {
    const std::string victim = dir_.filePath("victim").toStdString();
    writeFile(victim, {1, 2, 3});
    // Before the run the undo path is a symbolic link to another file.
    fs::create_symlink(victim, path());
    recordRun(1);
    EXPECT_EQ(readFile(victim), (Bytes{1, 2, 3}));
    // The link has become a regular file holding one record, while the file it pointed at keeps
    // its three bytes.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path())));
    EXPECT_EQ(readFile(path()).size(), 20u + 3 * 2145);
}

TEST_F(UndoStoreTest, TheReplayRefusesALinkAndAFifo) {
    const std::string elsewhere = dir_.filePath("elsewhere.dat").toStdString();
    recordRun(30);
    fs::rename(path(), elsewhere);
    fs::create_symlink(elsewhere, path());
    // The link leads to a well-formed file, yet the replay reports it as malformed and leaves that
    // file in place.
    EXPECT_EQ(undo().outcome, UndoOutcome::Malformed);
    fs::remove(path());
    // A named pipe at the path is reported as malformed as well.
    ASSERT_EQ(::mkfifo(path().c_str(), 0600), 0);
    EXPECT_EQ(undo().outcome, UndoOutcome::Malformed);
    EXPECT_EQ(host_.names(), handOverCalls(0));
    EXPECT_TRUE(fs::exists(elsewhere));
}

TEST_F(UndoStoreTest, TheRecorderReportsAFileItCannotCreate) {
    // A folder standing at the file's path makes recording throw UndoFileError.
    fs::create_directory(path());
    EXPECT_THROW(recordRun(1), UndoFileError);
}

TEST_F(UndoStoreTest, TheRecorderRefusesPlanesOfAnotherSize) {
    UndoRecorder recorder(host_, store_);
    // Brush planes one column narrower than the store's 64 x 32 make SaveUndo throw.
    store_.BrushPlanes = PlaneSet(63, 32);
    EXPECT_THROW(recorder.SaveUndo(store_), UndoFileError);
}

// A host that names no absolute folder: no file is made, read or deleted
// anywhere else, such as the working folder.
class NoTempFolderHost : public host::HostModel {
  public:
    using HostModel::HostModel;
    // A relative folder name, which the undo code won't use.
    QString Wex_GetTempDir() override { return QStringLiteral("temp"); }
};

TEST_F(UndoStoreTest, AHostWithoutAnAbsoluteTempFolderGetsNoUndoFile) {
    NoTempFolderHost host(host::HostModel::Options{dir_.filePath("temp")});
    // An empty path stands for "no undo file" here: recording throws, the replay finds no file and
    // deleting does not throw.
    EXPECT_EQ(undoFilePath(host), "");
    EXPECT_THROW(UndoRecorder recorder(host, store_), UndoFileError);
    EXPECT_EQ(replayUndo(host, store_).outcome, UndoOutcome::NoFile);
    EXPECT_NO_THROW(DeleteUndos(host));
}

}  // namespace
}  // namespace wex::timeline
