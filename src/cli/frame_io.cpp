/*
 * Turns the command line's inputs into a list of frames and opens the sink that a run's results go
 * to. FrameSource::gather expands folders, frame patterns and animated brush files into Frame
 * records; only .gih files are decoded at once, and every other picture is decoded by readPicture
 * when read() asks for it. openSink chooses a sink from the output's shape: a pattern gives a
 * PatternSink, .gih a PipeSink, .webp a WebpSink, and anything else a PictureSink for exactly one
 * frame. PatternSink and PipeSink write away from the final names until commit(), and WebpSink
 * writes nothing until then.
 */
#include "cli/frame_io.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>

#include "cli/cli_error.h"
#include "formats/animated_webp.h"
#include "formats/file_bytes.h"
#include "formats/format_error.h"
#include "formats/gimp_pipe.h"
#include "forms/file_list_box.h"
#include "host/model/image_files.h"
#include "utilities/frame_pattern.h"

namespace wex::cli {

namespace {

// The largest picture read: the host's own limit of 16384 pixels a side.
constexpr int64_t kMaxPixels = int64_t{16384} * 16384;
// An animated brush file is read whole; its channels stay within the host's.
constexpr uint64_t kMaxAnimFileBytes = uint64_t{2} << 30;
// How long an animated WebP shows each frame: the host's playback pace.
constexpr int32_t kWebpFrameMs = 80;

// Only .gih files are treated as animated brushes; suffixOf has already lowercased the suffix, so
// "BRUSH.GIH" matches too.
bool isAnimBrushSuffix(const QString& suffix) {
    return suffix == "gih";
}

std::string text(const QString& s) {
    return s.toStdString();
}

// Lowercased, so "Frame.PNG" and "frame.png" choose the same codec; QFileInfo::suffix is the text
// after the last dot, so "a.tar.gz" gives "gz".
QString suffixOf(const QString& path) {
    return QFileInfo(path).suffix().toLower();
}

// The suffixes of the pictures read and written: the host's own codecs and
// whatever Qt's plug-ins handle, asked once.
bool isReadablePictureSuffix(const QString& suffix) {
    // The set is built on the first call only. It includes "gih" because FrameSource::addFile
    // decodes those files itself.
    static const std::set<QString> suffixes = [] {
        std::set<QString> s = {"bmp", "dib", "tga", "targa", "gih"};
        for (const QByteArray& f : QImageReader::supportedImageFormats())
            s.insert(QString::fromLatin1(f));
        return s;
    }();
    return suffixes.contains(suffix);
}

bool isWritablePictureSuffix(const QString& suffix) {
    static const std::set<QString> suffixes = [] {
        // "gih" is absent here because .gih output goes through PipeSink and never through
        // writePicture.
        std::set<QString> s = {"bmp", "dib", "tga", "targa"};
        for (const QByteArray& f : QImageWriter::supportedImageFormats())
            s.insert(QString::fromLatin1(f));
        return s;
    }();
    return suffixes.contains(suffix);
}

// QDir::Files without QDir::Hidden skips hidden files, so a PatternSink's ".wexfield-" part files
// left in a folder are not picked up. The bare names are sorted with naturalOrder before they are
// joined to the folder.
QStringList folderPictures(const QString& folder) {
    QStringList names;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Readable))
        if (isPictureName(info.fileName())) names << info.fileName();
    std::sort(names.begin(), names.end(), naturalOrder);
    QStringList paths;
    for (const QString& n : names)
        paths << QDir(folder).filePath(n);
    return paths;
}

QStringList patternFiles(const QString& input) {
    const auto pattern = FramePattern::parse(input);
    if (!pattern)
        throw usageError("\"" + text(input) +
                         "\" is not a frame pattern: it needs exactly one number such as %04d");
    QStringList paths;
    // Numbering starts at 0 when name(0) exists and at 1 otherwise, and it stops at the first
    // missing number. For example, with in_0001 to in_0005 present and in_0003 missing, only
    // in_0001 and in_0002 are taken.
    int n = QFileInfo::exists(pattern->name(0)) ? 0 : 1;
    for (; QFileInfo::exists(pattern->name(n)); ++n)
        paths << pattern->name(n);
    // The message names both starting numbers that were tried.
    if (paths.isEmpty())
        throw fileError("no file matches \"" + text(input) + "\" (tried " + text(pattern->name(0)) +
                        " and " + text(pattern->name(1)) + ")");
    return paths;
}

void requireFolderOf(const QString& path) {
    // absolutePath resolves a bare name such as "out.png" against the working folder, which then
    // has to exist.
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.isDir())
        throw fileError("the folder " + text(folder.filePath()) + " does not exist");
}

void requireNew(const QString& path, const OutputOptions& options) {
    // Without --force, an existing file of the same name stops the run before anything is written.
    if (!options.force && QFileInfo(path).exists())
        throw fileError(text(path) + " exists already (--force replaces it)");
}

void requireWritableSuffix(const QString& path) {
    if (!isWritablePictureSuffix(suffixOf(path)))
        throw usageError("cannot write pictures of type \"" + text(suffixOf(path)) + "\" (" +
                         text(path) + "): use .png, .bmp or .tga");
}

// One picture for a run of one frame.
class PictureSink : public FrameSink {
  public:
    explicit PictureSink(QString path) : path_(std::move(path)) {}
    bool inOrder() const override { return false; }
    void write(int, const PlaneSet& planes) override { writePicture(path_, planes); }
    void commit() override {}
    std::vector<std::string> outputs() const override { return {text(path_)}; }

  private:
    QString path_;
};

// Numbered pictures, written under hidden names beside their own and
// renamed together once every frame is done.
class PatternSink : public FrameSink {
  public:
    // written_ holds one flag per frame, so the destructor removes only the part files that were
    // actually written.
    PatternSink(const FramePattern& pattern, int frameCount, int firstNumber)
        : pattern_(pattern), count_(frameCount), first_(firstNumber), written_(frameCount) {}
    // This runs only when commit() was never reached or threw. If commit() failed partway, the
    // frames already renamed keep their final names, and only the part files left over are
    // removed.
    ~PatternSink() override {
        if (committed_) return;
        for (int f = 0; f < count_; ++f)
            if (written_[f]) QFile::remove(partName(f));
    }

    bool inOrder() const override { return false; }
    // The picture is encoded outside the lock so that several workers can write at once; the lock
    // guards only the flag.
    void write(int frame, const PlaneSet& planes) override {
        writePicture(partName(frame), planes);
        const std::lock_guard lock(mutex_);
        written_[frame] = true;
    }
    // Renames run in frame order, and the first failure throws. On POSIX, std::rename replaces an
    // existing target, which is how --force takes effect here.
    void commit() override {
        for (int f = 0; f < count_; ++f)
            if (std::rename(partName(f).toLocal8Bit().constData(),
                            finalName(f).toLocal8Bit().constData()) != 0)
                throw fileError("cannot write " + text(finalName(f)));
        committed_ = true;
    }
    std::vector<std::string> outputs() const override {
        std::vector<std::string> names;
        for (int f = 0; f < count_; ++f)
            names.push_back(text(finalName(f)));
        return names;
    }

  private:
    QString finalName(int frame) const { return pattern_.name(first_ + frame); }
    // The part file sits in the target's own folder, so the rename never crosses file systems.
    // With process id 4242, for example, "out_0001.png" is written first as
    // ".wexfield-4242-out_0001.png".
    QString partName(int frame) const {
        const QFileInfo target(finalName(frame));
        return target.dir().filePath(QStringLiteral(".wexfield-%1-").arg(::getpid()) +
                                     target.fileName());
    }

    FramePattern pattern_;
    int count_;
    int first_;
    std::mutex mutex_;
    std::vector<char> written_;
    bool committed_ = false;
};

// A GIMP image pipe, each frame appended as a cell as it arrives (in order),
// through a file beside the target that takes its name only at commit().
class PipeSink : public FrameSink {
  public:
    // QSaveFile writes to a temporary file and replaces the target only on commit(); if the sink
    // is destroyed without a commit, the partial file is discarded.
    PipeSink(QString path, int frameCount)
        : path_(std::move(path)), count_(frameCount), file_(path_) {}
    bool inOrder() const override { return true; }
    void write(int frame, const PlaneSet& planes) override {
        const std::string name = QFileInfo(path_).completeBaseName().toStdString();
        // Frame 0 opens the file and writes the header, taking the cell count from count_ and the
        // size from frame 0's red plane. This is why inOrder() returns true.
        if (frame == 0) {
            if (!file_.open(QIODevice::WriteOnly)) throw fileError("cannot write " + text(path_));
            put(formats::gihHead(name, count_, planes.r.xBound(), planes.r.yBound()));
        }
        const std::vector<uint8_t> cell = formats::encodeGbr(planes, formats::gihName(name));
        put(std::string(cell.begin(), cell.end()));
    }
    void commit() override {
        if (!file_.commit()) throw fileError("cannot write " + text(path_));
    }
    std::vector<std::string> outputs() const override { return {text(path_)}; }

  private:
    // A short write is treated as a failure, with Qt's error text added to the message.
    void put(const std::string& bytes) {
        if (file_.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()))
            throw fileError("cannot write " + text(path_) + ": " + text(file_.errorString()));
    }

    QString path_;
    int count_;
    QSaveFile file_;
};

// An animated WebP: libwebp encodes the animation whole, so the frames are
// kept until the last has arrived.
class WebpSink : public FrameSink {
  public:
    WebpSink(QString path, int frameCount) : path_(std::move(path)), count_(frameCount) {}
    bool inOrder() const override { return true; }
    void write(int frame, const PlaneSet& planes) override {
        // The stack is sized from frame 0's bounds, so every frame is stored into a stack of that
        // size.
        if (frame == 0) frames_ = FrameStackSet(planes.r.xBound(), planes.r.yBound(), count_ - 1);
        frames_.setFrame(frame, planes);
    }
    // All frames are encoded here at kWebpFrameMs each and written directly to path_. Any
    // exception from encoding or writing becomes a file error that names the path.
    void commit() override {
        try {
            formats::writeFileBytes(path_.toStdString(),
                                    formats::encodeAnimatedWebp(frames_, kWebpFrameMs));
        } catch (const std::exception& e) {
            throw fileError(text(path_) + ": " + e.what());
        }
    }
    std::vector<std::string> outputs() const override { return {text(path_)}; }

  private:
    QString path_;
    int count_;
    FrameStackSet frames_;
};

}  // namespace

PlaneSet readPicture(const QString& path) {
    try {
        // imageKindOf picks the decoder from the path, and pictures larger than kMaxPixels are
        // refused. The host's error becomes a CLI file error that carries only its reason.
        return host::readPictureFile(path, host::imageKindOf(path), kMaxPixels);
    } catch (const host::ImageFileError& e) {
        throw fileError(text(e.reason()));
    }
}

void writePicture(const QString& path, const PlaneSet& planes) {
    try {
        host::writeImageFile(path, host::toImage(planes));
    } catch (const host::ImageFileError& e) {
        throw fileError(text(e.reason()));
    }
}

bool isPictureName(const QString& path) {
    return isReadablePictureSuffix(suffixOf(path));
}

// Inputs are tested in a fixed order. An existing file is always taken literally, even when its
// name contains a "%". A missing path is treated as a pattern only if it looks like one; any other
// missing path is an error. Frames keep the order of the inputs.
FrameSource FrameSource::gather(const std::vector<std::string>& inputs) {
    FrameSource source;
    for (const std::string& input : inputs) {
        const QString path = QString::fromStdString(input);
        const QFileInfo info(path);
        if (info.isDir()) {
            const QStringList pictures = folderPictures(path);
            // An empty folder is an error rather than contributing no frames.
            if (pictures.isEmpty()) throw fileError("the folder " + input + " holds no pictures");
            for (const QString& p : pictures)
                source.addFile(p);
        } else if (!info.exists() && FramePattern::looksLikePattern(path)) {
            for (const QString& p : patternFiles(path))
                source.addFile(p);
        } else if (!info.exists()) {
            throw fileError(input + " does not exist");
        } else {
            source.addFile(path);
        }
    }
    // This is reached only when the input list itself was empty, because every other empty case
    // has already thrown.
    if (source.frames_.empty()) throw usageError("no input pictures given");
    return source;
}

void FrameSource::addFile(const QString& path) {
    // Ordinary pictures are only recorded here, with no cells and cell 0, and are decoded later by
    // read().
    if (!isAnimBrushSuffix(suffixOf(path))) {
        frames_.push_back({path, nullptr, 0});
        return;
    }
    std::shared_ptr<const FrameStackSet> cells;
    try {
        // The whole .gih file, up to kMaxAnimFileBytes, is read and decoded once. Every cell's
        // Frame then shares the same decoded stack through the shared_ptr.
        const std::vector<uint8_t> bytes =
            formats::readFileBytes(path.toStdString(), kMaxAnimFileBytes);
        cells = std::make_shared<const FrameStackSet>(formats::decodeGih(bytes).frames);
    } catch (const std::exception& e) {
        throw fileError(text(path) + ": " + e.what());
    }
    for (int32_t f = 0; f < cells->r.frames(); ++f)
        frames_.push_back({path, cells, f});
}

QString FrameSource::name(int frame) const {
    const Frame& f = frames_[static_cast<size_t>(frame)];
    // Cells are shown counted from 1, so cell index 0 appears as "(cell 1)".
    return f.cells ? QStringLiteral("%1 (cell %2)").arg(f.file).arg(f.cell + 1) : f.file;
}

PlaneSet FrameSource::read(int frame) const {
    const Frame& f = frames_[static_cast<size_t>(frame)];
    // Ordinary files are decoded from disk on every call, while brush cells come from the stack
    // held in memory.
    if (!f.cells) return readPicture(f.file);
    return f.cells->frame(f.cell);
}

std::unique_ptr<FrameSink> openSink(const QString& output, int frameCount,
                                    const OutputOptions& options) {
    // The output folder is checked first, for every kind of sink.
    requireFolderOf(output);
    if (FramePattern::looksLikePattern(output)) {
        const auto pattern = FramePattern::parse(output);
        if (!pattern)
            throw usageError("\"" + text(output) +
                             "\" is not a frame pattern: it needs exactly one number such as %04d");
        requireWritableSuffix(pattern->name(0));
        // Every numbered output is checked before the run starts. For example, with firstNumber 1
        // and three frames, out_%04d.png checks out_0001.png to out_0003.png.
        for (int f = 0; f < frameCount; ++f)
            requireNew(pattern->name(options.firstNumber + f), options);
        return std::make_unique<PatternSink>(*pattern, frameCount, options.firstNumber);
    }
    const QString suffix = suffixOf(output);
    if (suffix == "gih" || suffix == "webp") {
        requireNew(output, options);
        if (suffix == "gih") return std::make_unique<PipeSink>(output, frameCount);
        return std::make_unique<WebpSink>(output, frameCount);
    }
    // A plain picture name can hold only one frame, so this is the only kind of output that
    // refuses a run of several frames.
    if (frameCount != 1)
        throw usageError(text(output) + " holds one picture, and there are " +
                         std::to_string(frameCount) +
                         " frames: give a pattern such as out_%04d.png, or an animated brush "
                         "file (.gih or .webp)");
    requireWritableSuffix(output);
    requireNew(output, options);
    return std::make_unique<PictureSink>(output);
}

void checkOutputFile(const QString& path, const OutputOptions& options) {
    requireFolderOf(path);
    requireNew(path, options);
}

}  // namespace wex::cli
