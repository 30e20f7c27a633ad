/*
 * Runs each subcommand of the command line. Options are checked first, and the command throws
 * usageError when they are wrong. Then it reads the input, calls the processing library for that
 * job and writes the result, either through a FrameSink or straight into a file. Last, it fills in
 * the Report. The commands with several frames (effect, fx, sheet) share runIntoSink. There,
 * runFrames hands each frame index and a worker index to a work callback, and the sink receives
 * each result. runEffect and runFx keep one renderer per worker index, so callbacks running at the
 * same time never touch the same renderer.
 */
#include "cli/commands.h"

#include <QFileInfo>
#include <algorithm>
#include <filesystem>
#include <mutex>

#include "cli/cli_error.h"
#include "cli/frame_runner.h"
#include "cli/progress.h"
#include "filterlib/filterlib.h"
#include "forcefield/field_encoding.h"
#include "forcefield/force_field.h"
#include "formats/file_bytes.h"
#include "formats/force_field_files.h"
#include "fxbrush/fx_brush.h"
#include "halo/halocaster.h"
#include "transparency/transparency.h"
#include "utilities/grid_cutter.h"
#include "utilities/raw_encoder.h"
#include "utilities/safe_file.h"

namespace wex::cli {

namespace {

QString qtext(const std::string& s) {
    return QString::fromStdString(s);
}

// Gives "width x height" text from the red plane, for error messages.
std::string sizeText(const PlaneSet& p) {
    return std::to_string(p.r.xBound()) + " x " + std::to_string(p.r.yBound());
}

// The report's size comes from the red plane's bounds alone.
void noteSize(Report& report, const PlaneSet& p) {
    report.width = p.r.xBound();
    report.height = p.r.yBound();
}

// Both bounds are inclusive. For example, --softness 9 against 0..8 throws "--softness must be 0
// to 8, not 9". The value is returned so a caller can check and use it in one expression.
int requireInRange(const char* what, int value, int lo, int hi) {
    if (value < lo || value > hi)
        throw usageError(std::string(what) + " must be " + std::to_string(lo) + " to " +
                         std::to_string(hi) + ", not " + std::to_string(value));
    return value;
}

// Runs `work` over `frames` frames into the output the options name, with a
// progress bar, and commits the output once every frame is done.
void runIntoSink(int frames, bool sequential, const CommonOptions& common, const FrameWork& work,
                 Report& report) {
    // The sink is opened before any frame is produced, so a bad output path fails before work is
    // spent.
    std::unique_ptr<FrameSink> sink = openSink(qtext(common.outputPath), frames, common.output);
    // The worker count is jobs limited to 1..frames. With jobs 8 and 3 frames it is 3, and with
    // jobs 0 it is 1. The sink's inOrder() answer travels in the plan to runFrames.
    const RunPlan plan{frames, std::max(1, std::min(common.jobs, frames)), sequential,
                       sink->inOrder()};
    ProgressBar bar(frames, common.progress);
    // The first callback hands each finished frame to the sink. The second reports the number of
    // frames done to the progress bar.
    runFrames(
        plan, work, [&](int f, PlaneSet&& result) { sink->write(f, result); },
        [&](int done) { bar.update(done); });
    // Commit is reached only when runFrames returns. If a frame throws, the exception leaves
    // before the output is committed.
    sink->commit();
    report.frames = frames;
    report.outputs = sink->outputs();
}

// The filter library's own threads and frames processed at once would
// compete for the same cores: while frames run side by side, each of their
// library calls keeps to its own thread.
class LibraryThreads {
  public:
    // Saves the library's thread count now so the destructor can restore it. The count is lowered
    // to 1 only when frames run side by side.
    explicit LibraryThreads(bool framesInParallel) : saved_(filterlib::threadCount()) {
        if (framesInParallel) filterlib::setThreadCount(1);
    }
    // Restores the saved count on every exit, including when an exception unwinds the owner.
    ~LibraryThreads() { filterlib::setThreadCount(saved_); }

  private:
    int saved_;
};

}  // namespace

void runEffect(const EffectRequest& request, const std::vector<std::string>& inputs,
               const CommonOptions& common, Report& report) {
    report.command = "effect";
    // The returned entry is discarded here; only the lookup's throw matters.
    findEffectNamed(request.name);  // an unknown name is a usage error before any file is read
    const FrameSource source = FrameSource::gather(inputs);
    const int frames = source.count();
    // The job is built after the frames are gathered, because key frames are checked against the
    // frame count. It is built before any pixels are read, so bad slots or keys fail early.
    const EffectJob job(request, frames, report);

    // The first frame sets the size every other frame must have.
    PlaneSet first = source.read(0);
    noteSize(report, first);
    const int32_t w = first.r.xBound(), h = first.r.yBound();
    // Frames run one at a time when the effect depends on earlier frames, or when jobs is 1 or
    // less.
    const bool sequential = job.sequential() || common.jobs <= 1;
    const int workers = sequential ? 1 : std::max(1, std::min(common.jobs, frames));
    std::vector<std::unique_ptr<EffectWorker>> pool;
    // Each worker index gets its own EffectWorker, with its own store and state, so concurrent
    // frames share nothing mutable.
    for (int i = 0; i < workers; ++i)
        pool.push_back(std::make_unique<EffectWorker>(w, h, frames));
    // The preview receives a PlaneSet built from first, which leaves first intact for the frame-0
    // hand-off below.
    if (job.sequential()) pool[0]->preview(job, PlaneSet(first));

    // Frame 0 has already been read to learn the size. It is handed over once under this lock,
    // instead of being read a second time.
    std::mutex firstLock;
    std::optional<PlaneSet> firstFrame(std::move(first));
    const auto work = [&](int f, int worker) {
        PlaneSet planes;
        {
            const std::lock_guard lock(firstLock);
            // Only frame 0 takes the saved picture, and reset() makes sure it is taken at most
            // once.
            if (f == 0 && firstFrame) {
                planes = std::move(*firstFrame);
                firstFrame.reset();
            }
        }
        // An empty red plane means the frame was not handed over above, so it is read from the
        // source.
        if (planes.r.empty()) planes = source.read(f);
        // Every frame must match frame 0's size. A mismatch is a file error that names the
        // offending input.
        if (planes.r.xBound() != w || planes.r.yBound() != h)
            throw fileError(source.name(f).toStdString() + " is " + sizeText(planes) +
                            " pixels, the first frame " + std::to_string(w) + " x " +
                            std::to_string(h));
        return pool[static_cast<size_t>(worker)]->render(job, f, std::move(planes));
    };
    // Declared after the work lambda and before the run, so the library's thread count is restored
    // when runEffect leaves, by return or by throw.
    const LibraryThreads libraryThreads(!sequential);
    runIntoSink(frames, sequential, common, work, report);
}

void runField(const FieldOptions& options, const CommonOptions& common, Report& report) {
    report.command = "field";
    // The order here must match the order of chosen below, because the found position selects the
    // field. For example, "hue" is index 2, which picks HueField.
    static const char* modes[] = {"contour", "slope", "hue", "value"};
    const auto mode = std::find(std::begin(modes), std::end(modes), options.mode);
    if (mode == std::end(modes))
        throw usageError("the field is contour, slope, hue or value, not \"" + options.mode + "\"");
    const QString out = qtext(common.outputPath);
    // The suffix is lowercased, so "OUT.PNG" is accepted as png.
    const QString suffix = QFileInfo(out).suffix().toLower();
    if (suffix != "raw" && suffix != "fga" && suffix != "png")
        throw usageError("cannot write a force field as \"" + suffix.toStdString() +
                         "\": use .fga (a vector field), .png (a flow map) or .raw (the two "
                         "byte planes the host receives)");
    // The output is checked before the picture is read and the fields are built.
    checkOutputFile(out, common.output);

    const PlaneSet picture = readPicture(qtext(options.picture));
    noteSize(report, picture);
    const int32_t w = picture.r.xBound(), h = picture.r.yBound();
    // All four fields are built from the picture's red, green and blue planes; only the chosen one
    // is encoded.
    const forcefield::ForceFields fields =
        forcefield::BuildForceFields(w, h, picture.r, picture.g, picture.b);
    const forcefield::VectorField* chosen[] = {&fields.ContourField, &fields.SlopeField,
                                               &fields.HueField, &fields.ValueField};
    const forcefield::EncodedField encoded =
        forcefield::encodeField(*chosen[mode - std::begin(modes)]);

    // A CliError passes through unchanged. Any other exception from the writers becomes a file
    // error, exit status 1.
    try {
        if (suffix == "fga") {
            // Bounds default to the picture's box. A given --bounds replaces both corners:
            // elements 0..2 are the minimum and 3..5 the maximum.
            formats::FieldBounds bounds = formats::pictureBounds(w, h);
            if (options.bounds)
                for (int i = 0; i < 3; ++i) {
                    bounds.min[i] = (*options.bounds)[i];
                    bounds.max[i] = (*options.bounds)[i + 3];
                }
            formats::writeFileText(common.outputPath, formats::encodeFga(encoded.BX, encoded.BY,
                                                                         options.power, bounds));
        } else if (suffix == "png") {
            writePicture(out, formats::flowMapPixels(encoded.BX, encoded.BY));
        } else {
            // The picture part of X, then of Y, rows from the top.
            std::vector<uint8_t> bytes;
            // The size is computed in size_t so that 2*w*h cannot overflow int on large pictures.
            bytes.reserve(size_t(2) * size_t(w) * size_t(h));
            // Only w bytes of each row are copied. A 3 x 2 field gives 12 bytes: X rows 0 and 1,
            // then Y rows 0 and 1.
            for (const Plane* plane : {&encoded.BX, &encoded.BY})
                for (int32_t y = 0; y < h; ++y)
                    bytes.insert(bytes.end(), plane->row(y), plane->row(y) + w);
            formats::writeFileBytes(common.outputPath, bytes);
        }
    } catch (const CliError&) {
        throw;
    } catch (const std::exception& e) {
        throw fileError(e.what());
    }
    report.frames = 1;
    report.outputs = {common.outputPath};
}

void runFeather(const FeatherOptions& options, const CommonOptions& common, Report& report) {
    report.command = "feather";
    // All levels and the softness are checked before the sink is opened or the brush is read.
    requireInRange("--centre-level", options.centreLevel, 0, 255);
    requireInRange("--edge-level", options.edgeLevel, 0, 255);
    requireInRange("--softness", options.softness, 0, 8);
    // The negated form also rejects NaN, which fails both comparisons.
    for (float c : {options.centreX, options.centreY})
        if (!(c >= 0 && c <= 1))
            throw usageError("--centre takes fractions of the brush's width and height, 0 to 1");
    std::unique_ptr<FrameSink> sink = openSink(qtext(common.outputPath), 1, common.output);

    transparency::TransparencyStore store;
    // Working and backup both start as the brush as read. W and H come from the working copy.
    store.brush.working = readPicture(qtext(options.brush));
    store.brush.backup = store.brush.working;
    store.brush.W = store.brush.working.r.xBound();
    store.brush.H = store.brush.working.r.yBound();
    noteSize(report, store.brush.working);
    store.fx = options.centreX;
    store.fy = options.centreY;
    store.LC = options.centreLevel;
    store.LE = options.edgeLevel;
    store.S = options.softness;
    // The feathered result is left in brush.working, which is what the next line writes.
    transparency::DoTransparency(store);
    sink->write(0, store.brush.working);
    sink->commit();
    report.frames = 1;
    report.outputs = sink->outputs();
}

void runFx(const FxOptions& options, const CommonOptions& common, Report& report) {
    report.command = "fx";
    requireInRange("--size", options.size, fxbrush::kSmallestSize, fxbrush::kLargestSize);
    // One frame means a still brush. Any other count is the last frame index plus one, so it is
    // checked against the last-frame limits shifted by one.
    if (options.frames != 1)
        requireInRange("--frames", options.frames, fxbrush::kFewestLastFrame + 1,
                       fxbrush::kMostLastFrame + 1);
    for (int c : {options.red, options.green, options.blue})
        requireInRange("--colour", c, 0, 400);
    requireInRange("--noise amount", options.noiseAmount, 0, 200);
    requireInRange("--noise type", options.noiseType, 0, 4);
    requireInRange("--noise-speed", options.noiseSpeed, 0, 100);
    requireInRange("--streak-speed", options.streakSpeed, 0, 100);
    const std::filesystem::path file(options.settingsFile);
    // The settings file is checked before any rendering, as a file error rather than a usage
    // error.
    if (!std::filesystem::is_regular_file(file))
        throw fileError(options.settingsFile + " does not exist or is not a file");

    fxbrush::EffectSettings settings;
    // The folder is absolute, and the file is kept as a bare name inside it.
    settings.folder = std::filesystem::absolute(file).parent_path();
    settings.file = file.filename().string();
    settings.size = options.size;
    // These narrowing casts are sound only because the checks above hold the values to 0..400,
    // 0..200 and 0..4.
    settings.red = static_cast<int16_t>(options.red);
    settings.green = static_cast<int16_t>(options.green);
    settings.blue = static_cast<int16_t>(options.blue);
    settings.noiseAmount = static_cast<int16_t>(options.noiseAmount);
    settings.noiseType = static_cast<uint8_t>(options.noiseType);
    report.width = report.height = options.size;

    const bool animated = options.frames != 1;
    // Each frame is drawn by a renderer of its own worker; a frame depends
    // only on the settings and its number.
    const int workers = std::max(1, std::min(common.jobs, options.frames));
    // Each caster gets the settings folder once. The per-frame settings are applied inside the
    // work callback.
    std::vector<halo::Halocaster> casters(static_cast<size_t>(workers));
    for (halo::Halocaster& c : casters)
        c.settingsFolder = settings.folder;
    const auto work = [&](int f, int worker) {
        halo::Halocaster& caster = casters[static_cast<size_t>(worker)];
        // An animated frame uses its index f and the two speeds. A still brush ignores f.
        if (animated)
            fxbrush::setFrame(caster, settings, static_cast<float>(options.noiseSpeed),
                              static_cast<float>(options.streakSpeed), static_cast<int16_t>(f));
        else
            fxbrush::setStill(caster, settings);
        caster.Render();
        // A render error is reported through lastError() rather than thrown, so it is turned into
        // a file error here.
        if (!caster.lastError().empty())
            throw fileError(options.settingsFile + ": " + caster.lastError());
        return fxbrush::brushFromResult(caster.RenderResult(), options.size);
    };
    runIntoSink(options.frames, false, common, work, report);
}

void runSheet(const SheetOptions& options, const CommonOptions& common, Report& report) {
    report.command = "sheet";
    const PlaneSet picture = readPicture(qtext(options.picture));
    const int32_t w = picture.r.xBound(), h = picture.r.yBound();
    // With no --count given, every cell is used; for example, 4 across and 3 down gives 12.
    const int count = options.count.value_or(options.across * options.down);
    // The numbers pass as text, so they go through the same parser as typed grid input. The result
    // holds either an error message or a GridRequest.
    const auto request = readGridRequest(std::to_string(options.across),
                                         std::to_string(options.down), std::to_string(count), w, h);
    if (const auto* message = std::get_if<std::string>(&request))
        throw usageError(options.picture + " (" + std::to_string(w) + " x " + std::to_string(h) +
                         "): " + *message);
    // The report's size is one cell's size, not the whole sheet's.
    const FrameStackSet frames = cutGrid(picture, w, h, std::get<GridRequest>(request));
    report.width = frames.r.xBound();
    report.height = frames.r.yBound();
    // Every frame is one cell of the already-cut stack, so the work callback only returns
    // frames.frame(f).
    runIntoSink(
        frames.r.frames(), true, common, [&](int f, int) { return frames.frame(f); }, report);
}

void runRaw(const RawOptions& options, const CommonOptions& common, Report& report) {
    report.command = "raw";
    RawChannels channels;
    if (options.layout == "rgb")
        channels = RawChannels::RGB;
    else if (options.layout == "rgba")
        channels = RawChannels::RGBA;
    else if (options.layout == "argb")
        channels = RawChannels::ARGB;
    else
        throw usageError("--layout is rgb, rgba or argb, not \"" + options.layout + "\"");
    // The output is checked before the picture is read.
    checkOutputFile(qtext(common.outputPath), common.output);
    const PlaneSet picture = readPicture(qtext(options.picture));
    noteSize(report, picture);
    const std::vector<uint8_t> bytes =
        encodeRaw(picture, picture.r.xBound(), picture.r.yBound(), channels,
                  options.bigEndian ? RawByteOrder::Big : RawByteOrder::Little);
    // An empty string means the write succeeded. Any other text is the error message.
    if (const std::string error = replaceFileContent(common.outputPath, bytes); !error.empty())
        throw fileError(error);
    report.frames = 1;
    report.outputs = {common.outputPath};
}

}  // namespace wex::cli
