// The control interface of HostModel: whole pictures and brushes to and from
// files, the force field as pictures, the prepared dialog answers.
#include "host/model/host_model.h"
#include "host/model/host_support.h"
#include "utilities/grid_cutter.h"

namespace wex::host {
namespace {

// File names from a printf-style pattern with one integer conversion:
// an optional 0 flag, an optional width, then d, i or u.
class FramePattern {
  public:
    FramePattern(const char* method, const QString& pattern) {
        int conversions = 0;
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            QString& text = conversions == 0 ? before_ : after_;
            if (pattern[i] != QLatin1Char('%')) {
                text += pattern[i];
            } else if (pattern.mid(i + 1, 1) == QLatin1String("%")) {
                text += pattern[i++];
            } else {
                i = readConversion(method, pattern, i + 1);
                ++conversions;
            }
        }
        if (conversions != 1) throw badPattern(method, pattern);
    }

    QString name(int frame) const {
        return before_ +
               QStringLiteral("%1").arg(frame, width_, 10, QLatin1Char(zeros_ ? '0' : ' ')) +
               after_;
    }

  private:
    // Reads the flag, width and type after a '%'; returns the type's index.
    qsizetype readConversion(const char* method, const QString& pattern, qsizetype i) {
        zeros_ = pattern.mid(i, 1) == QLatin1String("0");
        const qsizetype digits = zeros_ ? i + 1 : i;
        qsizetype end = digits;
        while (end < pattern.size() && pattern[end] >= QLatin1Char('0') &&
               pattern[end] <= QLatin1Char('9'))
            ++end;
        width_ = pattern.mid(digits, end - digits).toInt();
        const bool integer = end < pattern.size() && QStringLiteral("diu").contains(pattern[end]);
        if (!integer || width_ > 32) throw badPattern(method, pattern);
        return end;
    }

    static HostError badPattern(const char* method, const QString& pattern) {
        return HostError(method, QStringLiteral("the pattern \"%1\" needs exactly one frame "
                                                "number such as %03d")
                                     .arg(pattern));
    }

    QString before_;
    QString after_;
    int width_ = 0;
    bool zeros_ = false;
};

}  // namespace

void HostModel::loadPicture(const QString& path) {
    const PlaneSet picture = readPlanes("LoadPicture", path, imageKindOf(path));
    wholeStep("Load picture", [&] { storePicture(picture); });
}

void HostModel::savePicture(const QString& path) const {
    writePlanes("SavePicture", path, picture_);
}

void HostModel::loadBrush(const QString& path) {
    wholeStep("Load brush", [&] { loadBrushFile("LoadBrush", path, imageKindOf(path), true); });
}

void HostModel::saveBrush(const QString& path) const {
    requireBrush("SaveBrush");
    writePlanes("SaveBrush", path, brush_);
}

void HostModel::loadSpriteSheet(const QString& path, int32_t across, int32_t down, int32_t count) {
    const char* method = "LoadSpriteSheet";
    const PlaneSet sheet = readPlanes(method, path, imageKindOf(path));
    const int32_t w = sheet.r.xBound(), h = sheet.r.yBound();
    const auto request =
        readGridRequest(std::to_string(across), std::to_string(down), std::to_string(count), w, h);
    if (const auto* message = std::get_if<std::string>(&request))
        throw HostError(method, QString::fromStdString(*message));
    const FrameStackSet frames = cutGrid(sheet, w, h, std::get<GridRequest>(request));
    wholeStep("Load sprite sheet", [&] { setAnimBrush(frames); });
}

void HostModel::loadAnimBrush(const QStringList& paths) {
    const char* method = "LoadAnimBrush";
    if (paths.isEmpty()) throw HostError(method, QStringLiteral("no frame files given"));
    const PlaneSet first = readPlanes(method, paths.first(), imageKindOf(paths.first()));
    const int32_t w = first.r.xBound(), h = first.r.yBound();
    checkAnimSize(method, w, h, paths.size() - 1);
    FrameStackSet frames(w, h, static_cast<int32_t>(paths.size() - 1));
    for (int32_t f = 0; f < frames.r.frames(); ++f) {
        const PlaneSet planes =
            f == 0 ? first : readPlanes(method, paths[f], imageKindOf(paths[f]));
        if (planes.r.xBound() != w || planes.r.yBound() != h)
            throw HostError(method, QStringLiteral("\"%1\" is %2 x %3 pixels, the first frame "
                                                   "%4 x %5")
                                        .arg(paths[f])
                                        .arg(planes.r.xBound())
                                        .arg(planes.r.yBound())
                                        .arg(w)
                                        .arg(h));
        for (int c = 0; c < 4; ++c)
            frames.channel(c).setFrame(f, planes.channel(c));
    }
    wholeStep("Load animated brush", [&] {
        willChange(Part::Brush, QStringLiteral("brush"), Keep::Replaced);
        brush_ = first;
        emit changed(Part::Brush);
        storeAnimBrush(frames);
    });
}

int HostModel::saveAnimBrush(const QString& pattern) const {
    const char* method = "SaveAnimBrush";
    const FramePattern names(method, pattern);
    requireAnimBrush(method);
    for (int32_t f = 0; f < anim_.r.frames(); ++f) {
        PlaneSet frame;
        for (int c = 0; c < 4; ++c)
            frame.channel(c) = anim_.channel(c).framePlane(f);
        writePlanes(method, names.name(f), frame);
    }
    return anim_.r.frames();
}

void HostModel::clearBrush() {
    wholeStep("Clear brush", [&] {
        willChange(Part::Brush, QStringLiteral("brush"), Keep::Replaced);
        brush_ = PlaneSet();
        customBrushActive_ = false;
        emit changed(Part::Brush);
    });
}

void HostModel::clearAnimBrush() {
    wholeStep("Clear animated brush", [&] {
        willChange(Part::AnimBrush, QStringLiteral("animated brush"), Keep::Replaced);
        anim_ = FrameStackSet();
        animCursor_ = 0;
        emit changed(Part::AnimBrush);
    });
}

void HostModel::saveForceField(const QString& xPath, const QString& yPath) const {
    const char* method = "SaveForceField";
    if (!forceFieldCreated())
        throw HostError(method, QStringLiteral("the host has no force field"));
    try {
        writeGreyImage(xPath, fieldX_);
        writeGreyImage(yPath, fieldY_);
    } catch (const ImageFileError& e) {
        throw HostError(method, e.reason());
    }
}

void HostModel::setAnswer(const QString& kind, const QString& value) {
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
