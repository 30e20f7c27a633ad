// The control interface of HostModel: whole pictures and brushes to and from
// files, the force field as pictures, the prepared dialog answers.
#include "host/model/host_model.h"
#include "host/model/host_support.h"
#include "utilities/frame_pattern.h"
#include "utilities/grid_cutter.h"

namespace wex::host {

void HostModel::loadPicture(const QString& path) {
    // The file is read and bounded by maxPixels_ before wholeStep runs, so a read failure throws
    // before anything is stored.
    PlaneSet picture = readPlanes("LoadPicture", path, imageKindOf(path), maxPixels_);
    wholeStep("Load picture", [&] { storePicture(std::move(picture)); });
}

void HostModel::savePicture(const QString& path) const {
    writePlanes("SavePicture", path, picture_);
}

void HostModel::loadBrush(const QString& path) {
    wholeStep("Load brush", [&] { loadBrushFile("LoadBrush", path, imageKindOf(path), true); });
}

void HostModel::saveBrush(const QString& path) const {
    // Checked first, so nothing is written when there is no custom brush.
    requireBrush("SaveBrush");
    writePlanes("SaveBrush", path, brush_);
}

void HostModel::loadSpriteSheet(const QString& path, int32_t across, int32_t down, int32_t count) {
    const char* method = "LoadSpriteSheet";
    const PlaneSet sheet = readPlanes(method, path, imageKindOf(path), maxPixels_);
    const int32_t w = sheet.r.xBound(), h = sheet.r.yBound();
    // The numbers go through readGridRequest as text, the same check as typed input; it returns
    // either a message to throw or a GridRequest checked against the sheet's w and h.
    const auto request =
        readGridRequest(std::to_string(across), std::to_string(down), std::to_string(count), w, h);
    if (const auto* message = std::get_if<std::string>(&request))
        throw HostError(method, QString::fromStdString(*message));
    const FrameStackSet frames = cutGrid(sheet, w, h, std::get<GridRequest>(request));
    wholeStep("Load sprite sheet", [&] { setAnimBrush(frames); });
}

void HostModel::loadAnimBrush(const QStringList& paths) {
    const char* method = "LoadAnimBrush";
    // An empty list is refused before any file is read.
    if (paths.isEmpty()) throw HostError(method, QStringLiteral("no frame files given"));
    const PlaneSet first =
        readPlanes(method, paths.first(), imageKindOf(paths.first()), maxPixels_);
    const int32_t w = first.r.xBound(), h = first.r.yBound();
    checkAnimSize(method, w, h, paths.size() - 1);
    FrameStackSet frames(w, h, static_cast<int32_t>(paths.size() - 1));
    for (int32_t f = 0; f < frames.r.frames(); ++f) {
        const PlaneSet planes =
            f == 0 ? first : readPlanes(method, paths[f], imageKindOf(paths[f]), maxPixels_);
        if (planes.r.xBound() != w || planes.r.yBound() != h)
            throw HostError(method, QStringLiteral("\"%1\" is %2 x %3 pixels, the first frame "
                                                   "%4 x %5")
                                        .arg(paths[f])
                                        .arg(planes.r.xBound())
                                        .arg(planes.r.yBound())
                                        .arg(w)
                                        .arg(h));
        frames.setFrame(f, planes);
    }
    wholeStep("Load animated brush", [&] {
        // willChange is called before brush_ is replaced. Brush and animation change inside the
        // same wholeStep call, so the frames are all read and checked before either is touched.
        willChange(Part::Brush, QStringLiteral("brush"), Keep::Replaced);
        brush_ = first;
        emit changed(Part::Brush);
        storeAnimBrush(frames);
    });
}

int HostModel::saveAnimBrush(const QString& pattern) const {
    const char* method = "SaveAnimBrush";
    const std::optional<FramePattern> names = FramePattern::parse(pattern);
    // The pattern is checked before the animated brush, so a bad pattern is reported even when
    // there is none.
    if (!names)
        throw HostError(method, QStringLiteral("the pattern \"%1\" needs exactly one frame "
                                               "number such as %03d")
                                    .arg(pattern));
    requireAnimBrush(method);
    for (int32_t f = 0; f < anim_.r.frames(); ++f) {
        // One file per frame, numbered from 0 through names->name(f).
        writePlanes(method, names->name(f), anim_.frame(f));
    }
    // exportAnimBrush passes this frame count on as the number of files written.
    return anim_.r.frames();
}

void HostModel::clearBrush() {
    wholeStep("Clear brush", [&] {
        willChange(Part::Brush, QStringLiteral("brush"), Keep::Replaced);
        brush_ = PlaneSet();
        // The active flag goes with the pixels, so no empty brush stays active.
        customBrushActive_ = false;
        emit changed(Part::Brush);
    });
}

void HostModel::clearAnimBrush() {
    wholeStep("Clear animated brush", [&] {
        willChange(Part::AnimBrush, QStringLiteral("animated brush"), Keep::Replaced);
        anim_ = FrameStackSet();
        // The cursor goes back to 0 because the cleared stack has no frames to point into.
        animCursor_ = 0;
        emit changed(Part::AnimBrush);
    });
}

void HostModel::saveForceField(const QString& xPath, const QString& yPath) const {
    const char* method = "SaveForceField";
    if (!forceFieldCreated())
        throw HostError(method, QStringLiteral("the host has no force field"));
    try {
        // Two separate grey images, x first, then y; if y fails, x is already written.
        writeGreyImage(xPath, fieldX_);
        writeGreyImage(yPath, fieldY_);
    } catch (const ImageFileError& e) {
        throw HostError(method, e.reason());
    }
}

void HostModel::setAnswer(const QString& kind, const QString& value) {
    // kind must match exactly, in lower case; each call queues one answer behind those already
    // prepared.
    if (kind == QLatin1String("save"))
        prepared_.prepare(PreparedDialogs::Kind::Save, value);
    else if (kind == QLatin1String("folder"))
        prepared_.prepare(PreparedDialogs::Kind::Folder, value);
    else
        throw HostError(
            QStringLiteral("SetAnswer"),
            QStringLiteral("unknown answer kind \"%1\" (\"save\" or \"folder\")").arg(kind));
}

}  // namespace wex::host
