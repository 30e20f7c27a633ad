// The stand-in host: its state and the behaviour of every automation method.
//
// HostModel keeps what a paint host keeps between plug-in calls: the picture,
// the custom brush with its mode and steps, the animated brush and its frame
// cursor, the force field a particle plug-in hands over, the status window,
// the eight gradients, the paper, the interface pens, the temporary folder and
// the wallpaper. It implements the automation contract in-process (the D-Bus
// server forwards to it) and offers the control interface of scripts and
// tests as plain methods. docs/host.md says what each method does where the
// plug-ins leave it to the host.
//
// What every method shares:
// - Arrays go out as copies whose spare column and row are 0; arrays coming in
//   are stored with their spare column and row cleared, so what one plug-in
//   leaves there never reaches another.
// - An array must have the bounds of what it replaces: the picture's,
//   the brush's, the animated brush's. Sizes change only through the calls
//   that make new things (Wex_CreateEmptyBrush, Wex_CreateNewAnBr, the loads).
// - A call that cannot be carried out throws HostError(method, reason) and
//   changes nothing; the control methods name themselves ("LoadPicture", ...)
//   as the method.
// - Every change of the picture, the brushes, the force field or the status
//   window emits changed() once the change is complete.
//
// Hand-overs are atomic. Wex_CreateNewAnBr opens a new animated brush that
// belongs to the caller; the caller's channel and frame calls fill it and
// its own reads see it, while everyone else still sees the host's animated
// brush. It becomes the host's when every channel of every frame has
// arrived, or at the caller's Wex_Refresh_BrushDisplays. When its caller
// leaves the bus (callerLeft) or one of its calls fails (callFailed), it is
// dropped, and the caller's changes of the brush since its last finished
// step are taken back: the host is as it was before the hand-over began.
//
// The undo history (host_history.h) records every change of the picture, the
// brush, the animated brush and the force field as steps. A step is what one
// caller changes of one kind of thing (the picture; the brush and animated
// brush; the force field) until it changes the same thing again, calls
// Wex_Refresh_BrushDisplays, or someone else changes something; a hand-over
// in progress is never split. The control operations are a step each.
#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "automation/host_object.h"
#include "host/model/host_dialogs.h"
#include "host/model/host_history.h"
#include "host/model/image_files.h"

namespace wex::host {

struct StatusWindow {
    bool open = false;
    QString caption;
    double percent = 0.0;
};

// Most pixels of a picture or brush unless the host is told otherwise
// (8192 x 8192, 256 MiB in four channels).
inline constexpr int64_t kDefaultMaxPixels = int64_t{8192} * 8192;

struct HostModelOptions {
    QString tempFolder;  // empty: defaultTempFolder()
    int64_t maxPixels = kDefaultMaxPixels;
    size_t historyLimit = HostHistory::kDefaultLimit;  // bytes the undo steps may hold
};

class HostModel : public QObject, public HostObject {
    Q_OBJECT

  public:
    enum class Part { Picture, Brush, AnimBrush, ForceField, Status };
    Q_ENUM(Part)

    // Largest side of the picture and the brush, and largest channel of the
    // animated brush: the four channels of either stay within 2 GiB.
    static constexpr int32_t kMaxSide = 16384;
    static constexpr int64_t kMaxAnimChannelBytes = int64_t{512} << 20;

    using Options = HostModelOptions;

    // Who is calling. The server names each bus peer; in-process callers and
    // the host's window name themselves with a CallerScope.
    struct Caller {
        QString id;    // the bus peer's unique name; empty for the host itself
        QString name;  // how the Edit menu names the caller
    };
    class CallerScope {
      public:
        CallerScope(HostModel& model, Caller caller)
            : model_(model), saved_(std::exchange(model.caller_, std::move(caller))) {}
        ~CallerScope() { model_.caller_ = std::move(saved_); }
        CallerScope(const CallerScope&) = delete;
        CallerScope& operator=(const CallerScope&) = delete;

      private:
        HostModel& model_;
        Caller saved_;
    };
    const Caller& caller() const { return caller_; }

    explicit HostModel(Options options = {}, QObject* parent = nullptr);
    ~HostModel() override;

#define WEX_DECLARE_OVERRIDE(R, name, params, args) R name params override;
    WEX_HOST_METHODS(WEX_DECLARE_OVERRIDE)
#undef WEX_DECLARE_OVERRIDE

    // State, for windows and tests.
    const PlaneSet& picture() const {
        return picture_;
    }
    const PlaneSet& brush() const {
        return brush_;
    }  // empty without a brush
    bool hasBrush() const {
        return !brush_.r.empty();
    }
    bool customBrushActive() const {
        return customBrushActive_;
    }
    const FrameStackSet& animBrush() const {
        return anim_;
    }  // empty without one
    bool hasAnimBrush() const {
        return !anim_.r.empty();
    }
    int32_t animCursor() const {
        return animCursor_;
    }
    bool forceFieldCreated() const {
        return !fieldX_.empty();
    }
    const Plane& forceFieldX() const {
        return fieldX_;
    }
    const Plane& forceFieldY() const {
        return fieldY_;
    }
    const StatusWindow& status() const {
        return status_;
    }
    const QList<FormRef>& receivedForms() const {
        return forms_;
    }

    // Replacing whole things (the demo data, the host's window). A new picture
    // drops the force field, which belongs to the picture it was made from.
    void setPicture(const PlaneSet& picture);
    void setBrush(const PlaneSet& brush);
    void setAnimBrush(const FrameStackSet& frames);
    void setInterfacePen(const QString& role, int32_t colour);
    void setWallpaperFilename(const QString& path);
    // Real dialogs of the host's window; nullptr goes back to the prepared answers.
    void setDialogs(HostDialogs* dialogs);
    // Called with every window a plug-in hands over, after it is recorded;
    // the server shows the window from here.
    void setFormHandler(std::function<void(const FormRef&, int16_t)> handler);

    // The control interface. Picture files: see image_files.h.
    void loadPicture(const QString& path);
    void savePicture(const QString& path) const;
    void loadBrush(const QString& path);
    void saveBrush(const QString& path) const;
    // One file per frame, in order, all of one size; the custom brush becomes
    // a copy of the first frame so that both have one size.
    void loadAnimBrush(const QStringList& paths);
    // pattern holds one integer conversion such as "%03d" ("%%" for a percent
    // sign); returns the number of frames written.
    int saveAnimBrush(const QString& pattern) const;
    // A picture file cut into `across` x `down` equal cells, the first `count`
    // of them, row by row, as the animated brush.
    void loadSpriteSheet(const QString& path, int32_t across, int32_t down, int32_t count);
    void clearBrush();
    void clearAnimBrush();
    // The picture part of the field's two Planes as greyscale pictures.
    void saveForceField(const QString& xPath, const QString& yPath) const;
    ForceFieldSettings forceFieldSettings() const {
        return fieldSettings_;
    }
    // The texts of Wex_MessageBox so far, the latest kKeptMessages of them.
    static constexpr qsizetype kKeptMessages = 5000;
    const QStringList& messages() const {
        return messages_;
    }
    // kind "save" answers Wex_RequestFile_save, "folder" Wex_DirectoryBrowse.
    void setAnswer(const QString& kind, const QString& value);

    // Hand-overs in progress.
    bool handOverInProgress(const QString& callerId) const {
        return pending_.count(callerId) > 0;
    }
    // The bus peer has gone: its hand-over in progress is dropped.
    void callerLeft(const QString& callerId);
    // A call of the current caller failed: its hand-over in progress is dropped.
    void callFailed();

    // The undo history. undo() and redo() return false when there is no step.
    bool undo();
    bool redo();
    QStringList undoNames() const {
        return history_.undoNames();
    }
    QStringList redoNames() const {
        return history_.redoNames();
    }
    // The state the host starts with is not a step.
    void clearHistory();

  signals:
    void changed(wex::host::HostModel::Part part);
    void historyChanged();
    // Something the user should know of that no call reports: the status line shows it.
    void notice(const QString& text);

  private:
    // Arrays go out as mappings of sealed bytes the model keeps for as long
    // as the array is unchanged (see handOut in host_model.cpp).
    Plane pictureChannel(int c);
    void setPictureChannel(const char* method, int c, const Plane& plane);
    Plane brushChannel(const char* method, int c);
    void setBrushChannel(const char* method, int c, const Plane& plane);
    FrameStack animChannel(const char* method, int c);
    void setAnimChannel(const char* method, int c, const FrameStack& frames);
    void setAnimFrame(const char* method, int c, const Plane& plane, int32_t frame);
    void loadBrushFile(const char* method, const QString& path, ImageKind kind, bool activate);
    void requireBrush(const char* method) const;
    void requireAnimBrush(const char* method) const;
    void dropForceField();
    // Replace without checks (done by the callers).
    void storePicture(PlaneSet picture);
    void storeAnimBrush(const FrameStackSet& frames);

    // An animated brush being handed over, and which frames of which channels
    // have arrived.
    struct PendingAnim {
        QString callerName;
        AnimBrushState state;
        std::array<std::vector<bool>, 4> arrived;
        int64_t missing = 0;
    };
    PendingAnim* pendingOf(const QString& callerId);
    const FrameStackSet& animSeenByCaller() const;
    void markArrived(PendingAnim& pending, int c, int32_t frame);
    bool commitHandOver();  // false without one
    void dropHandOver(const QString& callerId);

    // Called before every change of a part: opens or continues the caller's
    // step, named `key` so that a repeat starts a new one, and keeps the
    // part's state from before the step. Replaced: the caller assigns the
    // part anew right after, so its state may be moved away.
    enum class Keep { Changed, Replaced };
    void willChange(Part part, const QString& key, Keep keep = Keep::Changed);
    // Runs a control operation as one step of its own, taken back whole if it fails.
    void wholeStep(const char* operation, const std::function<void()>& change);
    HostSnapshot swapIn(HostSnapshot&& snapshot);

    PlaneSet picture_;
    PlaneSet brush_;
    QString brushMode_ = QStringLiteral("Normal");
    int32_t brushSteps_ = 1;
    bool customBrushActive_ = false;
    FrameStackSet anim_;
    int32_t animCursor_ = 0;
    Plane fieldX_;
    Plane fieldY_;
    ForceFieldSettings fieldSettings_;
    StatusWindow status_;
    QStringList messages_;
    QList<FormRef> forms_;
    std::array<Plane, 8> gradients_;
    Plane paperBump_;
    QMap<QString, int32_t> pens_;
    QString tempFolder_;
    int64_t maxPixels_;
    QString wallpaper_;
    PreparedDialogs prepared_;
    HostDialogs* dialogs_ = &prepared_;
    std::function<void(const FormRef&, int16_t)> formHandler_;
    Caller caller_;
    std::map<QString, PendingAnim> pending_;
    HostHistory history_;
    bool inWholeStep_ = false;
};

}  // namespace wex::host
