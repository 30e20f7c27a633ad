/*
 * Moves the host's brush, animated brush and force field between the model and the files other
 * applications use, choosing a route by the lower-cased file suffix. GIMP brush and pipe files and
 * animated WebP are decoded or encoded whole in memory through the formats module, while other
 * suffixes fall back to the model's own picture-file calls. Errors from either route are rethrown
 * as HostError under the control interface's method name, through formatStep and asMethod.
 * Force-field bounds can be given as text, parsed by readFieldBounds and turned back into text by
 * fieldBoundsText.
 */
#include "host/model/exchange_files.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <span>

#include "formats/animated_webp.h"
#include "formats/file_bytes.h"
#include "formats/gimp_pipe.h"
#include "host/model/host_support.h"

namespace wex::host {
namespace {

// Largest file a brush or animated brush is read from: every byte of four
// full channels, with room for headers.
constexpr uint64_t kMaxFileBytes = uint64_t{2} << 30;

// Hands the model's largest side and largest animated-brush channel size to the decoders, so
// decoding refuses a file bigger than the model accepts.
formats::ReadLimits hostLimits() {
    return {HostModel::kMaxSide, HostModel::kMaxAnimChannelBytes};
}

// QFileInfo::suffix gives only the part after the last dot, lower-cased here: "Brush.GBR" and
// "a.tar.gbr" both give "gbr".
QString suffixOf(const QString& path) {
    return QFileInfo(path).suffix().toLower();
}

// QFile::encodeName converts through the local 8-bit file name encoding, so names with non-ASCII
// characters reach the filesystem as Qt itself would open them.
std::filesystem::path nativePath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// The file's name without folder and suffix, the name other applications show.
std::string nameFor(const QString& path) {
    // completeBaseName keeps inner dots: "my.brush.gbr" gives "my.brush".
    return QFileInfo(path).completeBaseName().toStdString();
}

// `known` lists the accepted suffixes for the message, so the user sees what would have worked.
HostError unknownFormat(const char* method, const QString& path, const char* known) {
    return HostError(method, QStringLiteral("cannot tell the format of \"%1\" from its name: "
                                            "use %2")
                                 .arg(path, QLatin1String(known)));
}

// Runs a step of the formats module; its failure becomes the method's,
// naming the file where the formats did not already.
template <typename F>
auto formatStep(const char* method, const char* doing, const QString& path, F&& step) {
    // A FileError message is used as it stands, while a FormatError gets "cannot read "path": " in
    // front; any other exception passes through unchanged. The return type follows the step's, so
    // void steps work too.
    try {
        return step();
    } catch (const formats::FileError& e) {
        throw HostError(method, QString::fromUtf8(e.what()));
    } catch (const formats::FormatError& e) {
        throw HostError(method, QStringLiteral("cannot %1 \"%2\": %3")
                                    .arg(QLatin1String(doing), path, QString::fromUtf8(e.what())));
    }
}

// Runs one of the model's own picture-file calls under this method's name.
template <typename F>
auto asMethod(const char* method, F&& call) {
    // Keeps only the model's reason and replaces its method name, so a fallback to loadBrush fails
    // as "ImportBrush", not as "LoadBrush".
    try {
        return call();
    } catch (const HostError& e) {
        throw HostError(method, e.reason());
    }
}

std::vector<uint8_t> readBytes(const char* method, const QString& path) {
    // kMaxFileBytes is passed as the size bound for the read.
    return formatStep(method, "read", path,
                      [&] { return formats::readFileBytes(nativePath(path), kMaxFileBytes); });
}

void writeBytes(const char* method, const QString& path, std::span<const uint8_t> bytes) {
    // The callers encode the whole file first, so nothing is written when encoding fails.
    formatStep(method, "write", path, [&] { formats::writeFileBytes(nativePath(path), bytes); });
}

}  // namespace

void importBrush(HostModel& model, const QString& path) {
    const char* method = "ImportBrush";
    // Any suffix but gbr goes to the model's picture loader, under this method's name.
    if (suffixOf(path) != QLatin1String("gbr")) {
        asMethod(method, [&] { model.loadBrush(path); });
        return;
    }
    // Reading and decoding both finish before setBrush, so a bad file leaves the brush as it was.
    const std::vector<uint8_t> bytes = readBytes(method, path);
    const formats::GimpBrush brush =
        formatStep(method, "read", path, [&] { return formats::decodeGbr(bytes, hostLimits()); });
    model.setBrush(brush.pixels);
    model.Wex_ActivateCustomBrush();
}

void exportBrush(const HostModel& model, const QString& path) {
    const char* method = "ExportBrush";
    if (suffixOf(path) != QLatin1String("gbr")) {
        asMethod(method, [&] { model.saveBrush(path); });
        return;
    }
    // Checked here because the gbr route does not go through saveBrush.
    if (!model.hasBrush()) throw HostError(method, QStringLiteral("the host has no custom brush"));
    const std::vector<uint8_t> bytes = formatStep(
        method, "write", path, [&] { return formats::encodeGbr(model.brush(), nameFor(path)); });
    writeBytes(method, path, bytes);
}

QString importAnimBrush(HostModel& model, const QString& path) {
    const char* method = "ImportAnimBrush";
    if (suffixOf(path) != QLatin1String("gih"))
        throw unknownFormat(method, path, ".gih (pictures load as frames or a sprite sheet)");
    const std::vector<uint8_t> bytes = readBytes(method, path);
    const formats::GimpPipe pipe =
        formatStep(method, "read", path, [&] { return formats::decodeGih(bytes, hostLimits()); });
    // Copies frame 0 of each of the four channels into a plain picture, which becomes the custom
    // brush.
    PlaneSet first;
    for (int c = 0; c < 4; ++c)
        first.channel(c) = pipe.frames.channel(c).framePlane(0);
    // Both checked against the host's limits already: neither fails halfway.
    model.setAnimBrush(pipe.frames);
    model.setBrush(first);
    // An empty QString tells the caller there is nothing for the status line.
    if (!pipe.cellsResized) return {};
    // For cells centred on 64 x 48 this reads: The cells of "x.gih" differ in size: each is
    // centred on 64 x 48 pixels.
    return QStringLiteral("The cells of \"%1\" differ in size: each is centred on %2 x %3 pixels.")
        .arg(QFileInfo(path).fileName())
        .arg(pipe.cellWidth)
        .arg(pipe.cellHeight);
}

int exportAnimBrush(const HostModel& model, const QString& path, int32_t frameDelayMs) {
    const char* method = "ExportAnimBrush";
    const QString suffix = suffixOf(path);
    if (suffix != QLatin1String("gih") && suffix != QLatin1String("webp")) {
        // Other suffixes are accepted only when the file name holds a %; saveAnimBrush then checks
        // the pattern itself and returns how many frames it wrote.
        if (!QFileInfo(path).fileName().contains(QLatin1Char('%')))
            throw unknownFormat(method, path,
                                ".gih, .webp, or numbered pictures such as frame_%03d.png");
        return asMethod(method, [&] { return model.saveAnimBrush(path); });
    }
    // Checked before encoding, so nothing is written when there is no animated brush.
    if (!model.hasAnimBrush())
        throw HostError(method, QStringLiteral("the host has no animated brush"));
    const std::vector<uint8_t> bytes = formatStep(method, "write", path, [&] {
        return suffix == QLatin1String("gih")
                   ? formats::encodeGih(model.animBrush(), nameFor(path))
                   : formats::encodeAnimatedWebp(model.animBrush(), frameDelayMs);
    });
    writeBytes(method, path, bytes);
    // A .gih or .webp holds every frame in one file, hence the count of one.
    return 1;
}

void exportForceField(const HostModel& model, const QString& path,
                      const std::optional<formats::FieldBounds>& bounds) {
    const char* method = "ExportForceField";
    const QString suffix = suffixOf(path);
    if (suffix != QLatin1String("fga") && suffix != QLatin1String("png"))
        throw unknownFormat(method, path, ".fga (vector field) or .png (flow map)");
    if (!model.forceFieldCreated())
        throw HostError(method, QStringLiteral("the host has no force field"));
    // The flow map goes through the model's picture writer, while the .fga route below writes
    // text.
    if (suffix == QLatin1String("png")) {
        writePlanes(method, path, formats::flowMapPixels(model.forceFieldX(), model.forceFieldY()));
        return;
    }
    const std::string text = formatStep(method, "write", path, [&] {
        return formats::encodeFga(model.forceFieldX(), model.forceFieldY(),
                                  model.forceFieldSettings().power,
                                  bounds.value_or(defaultFieldBounds(model)));
    });
    // A failure here is reported as "cannot write" with the path, like the encoding step.
    formatStep(method, "write", path, [&] { formats::writeFileText(nativePath(path), text); });
}

formats::FieldBounds defaultFieldBounds(const HostModel& model) {
    // The red channel's size stands for the whole picture's size.
    return formats::pictureBounds(model.picture().r.xBound(), model.picture().r.yBound());
}

formats::FieldBounds readFieldBounds(const QString& text) {
    // Built once. A run of spaces, tabs and commas counts as one separator, so "1, 2" and "1 2"
    // split alike.
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    const QStringList words = text.trimmed().split(separators, Qt::SkipEmptyParts);
    formats::FieldBounds b;
    // Five or seven words fail here, before any word is converted: "-320,-240,0 320 240 1" gives
    // six.
    bool ok = words.size() == 6;
    for (int i = 0; ok && i < 6; ++i) {
        // A word that is not a number, or is inf or nan, ends the loop with ok false.
        const float v = words[i].toFloat(&ok);
        ok = ok && std::isfinite(v);
        (i < 3 ? b.min : b.max)[size_t(i % 3)] = v;
    }
    for (size_t axis = 0; ok && axis < 3; ++axis)
        ok = b.max[axis] > b.min[axis];
    if (!ok)
        throw HostError(QStringLiteral("ExportForceField"),
                        QStringLiteral("the bounds \"%1\" are not six numbers \"minX minY minZ "
                                       "maxX maxY maxZ\" with each maximum above its minimum")
                            .arg(text));
    return b;
}

QString fieldBoundsText(const formats::FieldBounds& bounds) {
    QStringList words;
    // Min x, y, z, then max x, y, z, the order readFieldBounds expects. QString::number keeps six
    // significant digits, so a value such as 1234.5678 reads back as 1234.57.
    for (const auto* corner : {&bounds.min, &bounds.max})
        for (float v : *corner)
            words << QString::number(double(v));
    return words.join(QLatin1Char(' '));
}

}  // namespace wex::host
