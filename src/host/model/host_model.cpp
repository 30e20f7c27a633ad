/*
 * Keeps the host's picture, custom brush, animated brush, force field, status window and resources
 * in memory and carries out each automation call on them. A call that changes something checks its
 * input first, then calls willChange to open or continue the caller's undo step and keep the
 * part's earlier state there, then stores the new arrays with their spare edges cleared, and last
 * emits changed. Reads pass through handOut, which seals the array before returning it. An
 * animated brush sent with Wex_CreateNewAnBr waits in pending_, keyed by caller id, until every
 * frame of every channel has arrived or Wex_Refresh_BrushDisplays commits it; dropHandOver takes
 * the caller's open step back through swapIn. Control operations run inside wholeStep, which makes
 * them one step and restores everything if they throw.
 */
#include "host/model/host_model.h"

#include <QFileInfo>
#include <cmath>

#include "host/model/demo_data.h"
#include "host/model/host_support.h"
#include "host/model/spare_edges.h"
#include "host/model/temp_folder.h"
#include "pixels/rounding.h"

namespace wex::host {
namespace {

// Four channels of one size, each with its spare column and row cleared.
template <typename Set>
Set cleaned(Set set) {
    for (int c = 0; c < 4; ++c)
        set.channel(c) = withClearSpare(std::move(set.channel(c)));
    return set;
}

// Channels 1 to 3 are compared with r's bounds, and any one mismatch returns false; the control
// setters run this before checkSide, which looks at r alone.
bool sameShape(const PlaneSet& set) {
    for (int c = 1; c < 4; ++c)
        if (set.channel(c).xBound() != set.r.xBound() || set.channel(c).yBound() != set.r.yBound())
            return false;
    return true;
}

// Same test as for PlaneSet, with the frame bound compared as well.
bool sameShape(const FrameStackSet& set) {
    for (int c = 1; c < 4; ++c) {
        const FrameStack& s = set.channel(c);
        if (s.xBound() != set.r.xBound() || s.yBound() != set.r.yBound() ||
            s.fBound() != set.r.fBound())
            return false;
    }
    return true;
}

// A new canvas: opaque white.
PlaneSet blankPicture(int32_t w, int32_t h) {
    // cleaned runs after fill so that whatever fill wrote into the spare column and row is cleared
    // again.
    PlaneSet picture(w, h);
    for (int c = 0; c < 4; ++c)
        picture.channel(c).fill(255);
    return cleaned(picture);
}

// An array as the model hands it out: its bytes are sealed once and stay so
// until the model next writes or replaces the array, so every caller until
// then gets a mapping of the same bytes instead of a copy, and a program
// over the bus gets them without a copy too. Sealed bytes never change, so
// what a caller got stays as it was when it was answered.
template <typename Array>
Array handOut(Array& array) {
    // seal is applied to the model's own member, not to the returned value, so later hand-outs of
    // the unchanged array find it already sealed.
    array.seal();
    return array;
}

// The kinds of thing a step changes: the brush and the animated brush are one,
// as a hand-over makes both.
int groupOf(HostModel::Part part) {
    // The numbers only need to differ between groups: willChange and Wex_CreateNewAnBr compare
    // them with the open step's group. Status falls to the default, but willChange is never called
    // with Part::Status in this file.
    switch (part) {
        case HostModel::Part::Picture:
            return 0;
        case HostModel::Part::ForceField:
            return 2;
        default:
            return 1;
    }
}

// Built once on first use; the constructor copies the map into pens_, so setInterfacePen never
// alters these defaults. Keys are lower case because every lookup lower-cases the role.
const QMap<QString, int32_t>& defaultPens() {
    // A dark interface: charcoal panels, grey outlines, light text, a blue trim.
    static const QMap<QString, int32_t> pens{{QStringLiteral("background"), 0x00302D2B},
                                             {QStringLiteral("outline"), 0x00605A56},
                                             {QStringLiteral("text"), 0x00E6E2DE},
                                             {QStringLiteral("textbackground"), 0x001E1C1B},
                                             {QStringLiteral("trim"), 0x00A0703C}};
    return pens;
}

}  // namespace

// Starts with a 640 x 480 white picture and no brush, animated brush or force field. An empty
// tempFolder option uses defaultTempFolder, any other goes through makePrivateFolder, and a
// FolderError from either leaves as a HostError naming "HostModel", so the model is never built
// without a temporary folder.
HostModel::HostModel(Options options, QObject* parent)
    : QObject(parent),
      picture_(blankPicture(640, 480)),
      gradients_(demo::gradients()),
      paperBump_(demo::paperBump()),
      pens_(defaultPens()),
      maxPixels_(options.maxPixels),
      history_(options.historyLimit) {
    try {
        tempFolder_ = options.tempFolder.isEmpty() ? defaultTempFolder()
                                                   : makePrivateFolder(options.tempFolder);
    } catch (const FolderError& e) {
        throw HostError(QStringLiteral("HostModel"), QString::fromStdString(e.what()));
    }
}

HostModel::~HostModel() = default;

// ---- Picture buffer

int32_t HostModel::Wex_BufferWidth() {
    // Width and height come from the r channel; setPicture refuses sets whose channels differ in
    // size, and setPictureChannel keeps the existing bounds.
    return picture_.r.xBound();
}
int32_t HostModel::Wex_BufferHeight() {
    return picture_.r.yBound();
}
Plane HostModel::Wex_GetRBuffer() {
    return pictureChannel(0);
}
Plane HostModel::Wex_GetGBuffer() {
    return pictureChannel(1);
}
Plane HostModel::Wex_GetBBuffer() {
    return pictureChannel(2);
}
Plane HostModel::Wex_GetABuffer() {
    return pictureChannel(3);
}
// The picture always has a full 8-bit alpha channel.
uint8_t HostModel::Wex_GetAlphabits() {
    return 8;
}
void HostModel::Wex_SetRBuffer(const Plane& plane) {
    setPictureChannel(__func__, 0, plane);
}
void HostModel::Wex_SetGBuffer(const Plane& plane) {
    setPictureChannel(__func__, 1, plane);
}
void HostModel::Wex_SetBBuffer(const Plane& plane) {
    setPictureChannel(__func__, 2, plane);
}

Plane HostModel::pictureChannel(int c) {
    return handOut(picture_.channel(c));
}

void HostModel::setPictureChannel(const char* method, int c, const Plane& plane) {
    // checkBounds runs before willChange so a rejected plane opens no step. The key holds the
    // channel, so a caller's R, G and B calls share one step, while a second call for the same
    // channel starts a new one.
    checkBounds(method, plane, picture_.r.xBound(), picture_.r.yBound(), "picture");
    willChange(Part::Picture, QStringLiteral("picture %1").arg(c));
    assignClearingSpare(picture_.channel(c), plane);
    emit changed(Part::Picture);
}

// ---- Custom brush

int32_t HostModel::Wex_GetBrushWidth() {
    // Answers 0 without a brush instead of throwing, unlike the channel getters, which go through
    // requireBrush.
    return hasBrush() ? brush_.r.xBound() : 0;
}
int32_t HostModel::Wex_GetBrushHeight() {
    return hasBrush() ? brush_.r.yBound() : 0;
}
Plane HostModel::Wex_GetBrushRBuffer() {
    return brushChannel(__func__, 0);
}
Plane HostModel::Wex_GetBrushGBuffer() {
    return brushChannel(__func__, 1);
}
Plane HostModel::Wex_GetBrushBBuffer() {
    return brushChannel(__func__, 2);
}
Plane HostModel::Wex_GetBrushABuffer() {
    return brushChannel(__func__, 3);
}

void HostModel::Wex_CreateEmptyBrush(int32_t width, int32_t height) {
    // Keep::Replaced lets willChange move the old brush into the step, since brush_ is assigned
    // whole right after. Whether the brush is active is left as it was.
    checkSide(__func__, width, height, "brush", maxPixels_);
    willChange(Part::Brush, QStringLiteral("brush"), Keep::Replaced);
    brush_ = PlaneSet(width, height);
    emit changed(Part::Brush);
}

void HostModel::Wex_SetBrushRBuffer(const Plane& plane) {
    setBrushChannel(__func__, 0, plane);
}
void HostModel::Wex_SetBrushGBuffer(const Plane& plane) {
    setBrushChannel(__func__, 1, plane);
}
void HostModel::Wex_SetBrushBBuffer(const Plane& plane) {
    setBrushChannel(__func__, 2, plane);
}
void HostModel::Wex_SetBrushABuffer(const Plane& plane) {
    setBrushChannel(__func__, 3, plane);
}

QString HostModel::Wex_GetBrushMode() {
    return brushMode_;
}
void HostModel::Wex_SetBrushMode(const QString& mode) {
    // Mode and steps are not recorded in the undo history and emit no changed signal; any mode
    // string is accepted.
    brushMode_ = mode;
}
int32_t HostModel::Wex_GetBrushSteps() {
    return brushSteps_;
}

void HostModel::Wex_SetBrushSteps(int32_t steps) {
    // Zero steps is allowed; only negative counts are refused.
    if (steps < 0)
        throw HostError(__func__, QStringLiteral("brush steps %1 are negative").arg(steps));
    brushSteps_ = steps;
}

void HostModel::Wex_ActivateCustomBrush() {
    requireBrush(__func__);
    // A step is opened only when activation actually flips, so repeating the call adds nothing to
    // the history; changed is emitted either way.
    if (!customBrushActive_) willChange(Part::Brush, QStringLiteral("brush activation"));
    customBrushActive_ = true;
    emit changed(Part::Brush);
}

void HostModel::Wex_LoadBMPtoBrush(const QString& path, bool frameLoad) {
    // frameLoad true loads the brush without activating it; false activates it as well.
    loadBrushFile(__func__, path, ImageKind::Bmp, !frameLoad);
}

void HostModel::Wex_LoadTargatoBrush(const QString& path, bool frameLoad) {
    loadBrushFile(__func__, path, ImageKind::Targa, !frameLoad);
}

Plane HostModel::brushChannel(const char* method, int c) {
    requireBrush(method);
    return handOut(brush_.channel(c));
}

void HostModel::setBrushChannel(const char* method, int c, const Plane& plane) {
    requireBrush(method);
    checkBounds(method, plane, brush_.r.xBound(), brush_.r.yBound(), "brush");
    willChange(Part::Brush, QStringLiteral("brush %1").arg(c));
    assignClearingSpare(brush_.channel(c), plane);
    emit changed(Part::Brush);
}

void HostModel::loadBrushFile(const char* method, const QString& path, ImageKind kind,
                              bool activate) {
    // The file is read before willChange, so a file that cannot be read throws with no step opened
    // and the brush unchanged. The loaded brush may have any size within maxPixels_.
    PlaneSet loaded = readPlanes(method, path, kind, maxPixels_);
    willChange(Part::Brush, QStringLiteral("brush"), Keep::Replaced);
    brush_ = std::move(loaded);
    if (activate) customBrushActive_ = true;
    emit changed(Part::Brush);
}

void HostModel::requireBrush(const char* method) const {
    if (!hasBrush()) throw HostError(method, QStringLiteral("the host has no custom brush"));
}

// ---- Animated brush

int32_t HostModel::Wex_GetAnimbrush_Totalframes() {
    // Answers fBound, the lastFrame given to Wex_CreateNewAnBr, or 0 without an animated brush; a
    // hand-over the caller has in progress is reported instead of the host's brush.
    const FrameStackSet& anim = animSeenByCaller();
    return anim.r.empty() ? 0 : anim.r.fBound();
}
FrameStack HostModel::Wex_GetAnimbrush_R() {
    return animChannel(__func__, 0);
}
FrameStack HostModel::Wex_GetAnimbrush_G() {
    return animChannel(__func__, 1);
}
FrameStack HostModel::Wex_GetAnimbrush_B() {
    return animChannel(__func__, 2);
}
FrameStack HostModel::Wex_GetAnimbrush_A() {
    return animChannel(__func__, 3);
}

// The new animated brush stays the caller's until it is complete (see the
// header), so a sender that stops half-way leaves the host's as it was.
void HostModel::Wex_CreateNewAnBr(int32_t lastFrame) {
    // The animated brush takes the custom brush's width and height, so a brush must exist first.
    // Calling again during a hand-over replaces the pending one and resets every arrival mark.
    requireBrush(__func__);
    checkAnimSize(__func__, brush_.r.xBound(), brush_.r.yBound(), lastFrame);
    if (!pendingOf(caller_.id)) {
        // Opens the caller's step here unless the brush it made for the new
        // animated brush already did, so that dropping the hand-over takes
        // that brush back too.
        const int group = groupOf(Part::AnimBrush);
        // openStep may be null when no step is open, hence the null test before reading its
        // fields.
        HostHistory::Step* step = history_.openStep();
        if (!step || step->sourceId != caller_.id || step->group != group)
            history_.startStep(caller_.id, caller_.name, group);
    }
    PendingAnim pending;
    pending.callerName = caller_.name;
    pending.state.frames = FrameStackSet(brush_.r.xBound(), brush_.r.yBound(), lastFrame);
    const size_t frames = static_cast<size_t>(lastFrame) + 1;
    for (auto& arrived : pending.arrived)
        arrived.assign(frames, false);
    // One arrival is counted per channel and frame: lastFrame 9 gives 10 frames and 40 missing.
    // anim_ is not touched yet; historyChanged is emitted because a step may have been opened.
    pending.missing = 4 * static_cast<int64_t>(frames);
    pending_[caller_.id] = std::move(pending);
    emit historyChanged();
}

void HostModel::Wex_SeAnimtBrush_R(const FrameStack& frames) {
    setAnimChannel(__func__, 0, frames);
}
void HostModel::Wex_SeAnimtBrush_G(const FrameStack& frames) {
    setAnimChannel(__func__, 1, frames);
}
void HostModel::Wex_SeAnimtBrush_B(const FrameStack& frames) {
    setAnimChannel(__func__, 2, frames);
}
void HostModel::Wex_SeAnimtBrush_A(const FrameStack& frames) {
    setAnimChannel(__func__, 3, frames);
}

void HostModel::Wex_SetAnimBrushRFrame(const Plane& plane, int32_t frame) {
    setAnimFrame(__func__, 0, plane, frame);
}
void HostModel::Wex_SetAnimBrushGFrame(const Plane& plane, int32_t frame) {
    setAnimFrame(__func__, 1, plane, frame);
}
void HostModel::Wex_SetAnimBrushBFrame(const Plane& plane, int32_t frame) {
    setAnimFrame(__func__, 2, plane, frame);
}
void HostModel::Wex_SetAnimBrushAFrame(const Plane& plane, int32_t frame) {
    setAnimFrame(__func__, 3, plane, frame);
}

void HostModel::Wex_Animbrush_Next() {
    if (PendingAnim* pending = pendingOf(caller_.id)) {
        // The cursor wraps: with 10 frames, cursor 9 moves to 0. In a hand-over only the pending
        // cursor moves, with no signal; commitHandOver later copies it to the host.
        pending->state.cursor = (pending->state.cursor + 1) % pending->state.frames.r.frames();
        return;
    }
    requireAnimBrush(__func__);
    // Moving the host's cursor goes through no willChange, so it is not an undo step.
    animCursor_ = (animCursor_ + 1) % anim_.r.frames();
    emit changed(Part::AnimBrush);
}

FrameStack HostModel::animChannel(const char* method, int c) {
    const FrameStackSet& seen = animSeenByCaller();
    if (seen.r.empty()) requireAnimBrush(method);
    // The host's own animated brush goes out sealed; a hand-over still in
    // progress shows its sender what it has sent so far.
    if (&seen == &anim_) return handOut(anim_.channel(c));
    return seen.channel(c);
}

void HostModel::setAnimChannel(const char* method, int c, const FrameStack& frames) {
    PendingAnim* pending = pendingOf(caller_.id);
    if (!pending) requireAnimBrush(method);
    // A whole channel must match all three bounds of what it replaces, whether pending or the
    // host's, so this call never changes the size.
    const FrameStack& old = pending ? pending->state.frames.channel(c) : anim_.channel(c);
    if (frames.xBound() != old.xBound() || frames.yBound() != old.yBound() ||
        frames.fBound() != old.fBound())
        throw HostError(method, QStringLiteral("frames of bounds (%1, %2, %3) do not fit the "
                                               "animated brush of bounds (%4, %5, %6)")
                                    .arg(frames.xBound())
                                    .arg(frames.yBound())
                                    .arg(frames.fBound())
                                    .arg(old.xBound())
                                    .arg(old.yBound())
                                    .arg(old.fBound()));
    if (pending) {
        assignClearingSpare(pending->state.frames.channel(c), frames);
        // Every frame of the channel counts as arrived. markArrived skips frames already marked,
        // so sending a channel twice does not count it twice. With lastFrame 9, four whole
        // channels make 40 arrivals, and the fourth call commits.
        for (int32_t f = 0; f <= frames.fBound(); ++f)
            markArrived(*pending, c, f);
        if (pending->missing == 0) commitHandOver();
        return;
    }
    // Outside a hand-over the channel is replaced in the host's brush as its own undo key.
    willChange(Part::AnimBrush, QStringLiteral("animated brush %1").arg(c));
    assignClearingSpare(anim_.channel(c), frames);
    emit changed(Part::AnimBrush);
}

void HostModel::setAnimFrame(const char* method, int c, const Plane& plane, int32_t frame) {
    PendingAnim* pending = pendingOf(caller_.id);
    if (!pending) requireAnimBrush(method);
    FrameStack& stack = pending ? pending->state.frames.channel(c) : anim_.channel(c);
    // Frames run from 0 to fBound inclusive; a frame of 10 on a stack with fBound 9 is refused.
    if (frame < 0 || frame > stack.fBound())
        throw HostError(method, QStringLiteral("no frame %1: the animated brush has frames 0 to %2")
                                    .arg(frame)
                                    .arg(stack.fBound()));
    checkBounds(method, plane, stack.xBound(), stack.yBound(), "animated brush frames");
    if (pending) {
        // The pending path calls no willChange: the step was opened by Wex_CreateNewAnBr, and
        // commitHandOver saves the host's brush into it.
        stack.setFrame(frame, withClearSpare(plane));
        markArrived(*pending, c, frame);
        if (pending->missing == 0) commitHandOver();
        return;
    }
    willChange(Part::AnimBrush, QStringLiteral("animated brush %1 frame %2").arg(c).arg(frame));
    stack.setFrame(frame, withClearSpare(plane));
    emit changed(Part::AnimBrush);
}

void HostModel::requireAnimBrush(const char* method) const {
    if (!hasAnimBrush()) throw HostError(method, QStringLiteral("the host has no animated brush"));
}

// ---- Hand-overs

HostModel::PendingAnim* HostModel::pendingOf(const QString& callerId) {
    const auto found = pending_.find(callerId);
    // The pointer is into a std::map node, which stays valid until that key is erased from
    // pending_.
    return found == pending_.end() ? nullptr : &found->second;
}

// The caller's own hand-over in progress, or the host's animated brush.
const FrameStackSet& HostModel::animSeenByCaller() const {
    const auto found = pending_.find(caller_.id);
    return found == pending_.end() ? anim_ : found->second.state.frames;
}

void HostModel::markArrived(PendingAnim& pending, int c, int32_t frame) {
    std::vector<bool>& arrived = pending.arrived[static_cast<size_t>(c)];
    // A frame already marked leaves missing as it is, so missing reaches 0 only when every channel
    // and frame has arrived at least once.
    if (arrived[static_cast<size_t>(frame)]) return;
    arrived[static_cast<size_t>(frame)] = true;
    --pending.missing;
}

// willChange runs while the pending entry still exists, so its continuation test passes through
// pendingOf and the commit joins the hand-over's step instead of starting a new one. Erasing first
// would break that. The cursor comes from the pending state, so Wex_Animbrush_Next calls made
// during the hand-over carry over.
bool HostModel::commitHandOver() {
    PendingAnim* pending = pendingOf(caller_.id);
    if (!pending) return false;
    willChange(Part::AnimBrush, QStringLiteral("animated brush"), Keep::Replaced);
    anim_ = std::move(pending->state.frames);
    animCursor_ = pending->state.cursor;
    pending_.erase(caller_.id);
    emit changed(Part::AnimBrush);
    return true;
}

void HostModel::dropHandOver(const QString& callerId) {
    const PendingAnim* pending = pendingOf(callerId);
    if (!pending) return;
    // The name is copied because pending points into the node erased on the next line.
    const QString name = pending->callerName;
    pending_.erase(callerId);
    HostHistory::Step* step = history_.openStep();
    // Only a step opened by this caller is restored and discarded; what swapIn returns is thrown
    // away. The notice is emitted even when no step was restored.
    if (step && step->sourceId == callerId) {
        swapIn(std::move(step->before));
        history_.discardOpenStep();
    }
    emit historyChanged();
    emit notice(QStringLiteral("The animated brush from %1 did not arrive whole: the host kept "
                               "its brushes as they were.")
                    .arg(name));
}

// After the hand-over is dropped, any step the caller still has open is closed, so the next
// caller's change cannot continue it.
void HostModel::callerLeft(const QString& callerId) {
    dropHandOver(callerId);
    const HostHistory::Step* step = history_.openStep();
    if (step && step->sourceId == callerId) {
        history_.closeStep();
        emit historyChanged();
    }
}

// Uses the current caller_, so it must be called within the CallerScope of the call that failed.
void HostModel::callFailed() {
    dropHandOver(caller_.id);
}

// ---- Force field

void HostModel::Wex_CreateFF() {
    // The field takes the picture's current size. The neutral plane is copied into X and then
    // moved into Y.
    Plane neutral(picture_.r.xBound(), picture_.r.yBound());
    neutral.fill(128);  // 128 encodes a component of 0: no force anywhere
    willChange(Part::ForceField, QStringLiteral("new field"));
    fieldX_ = neutral;
    fieldY_ = std::move(neutral);
    emit changed(Part::ForceField);
}

void HostModel::Wex_SetFF(const Plane& fieldX, const Plane& fieldY) {
    // Both planes are checked before willChange, so one bad plane changes neither.
    for (const Plane* p : {&fieldX, &fieldY})
        checkBounds(__func__, *p, picture_.r.xBound(), picture_.r.yBound(), "picture");
    willChange(Part::ForceField, QStringLiteral("field"));
    fieldX_ = fieldX;
    fieldY_ = fieldY;
    emit changed(Part::ForceField);
}

void HostModel::Wex_SetFFSettings(float power, float drag, int16_t a, int16_t b, int16_t c) {
    // NaN and infinite values are refused; a, b and c are not checked. Settings equal to the
    // current ones return early with no step and no signal.
    if (!std::isfinite(power) || !std::isfinite(drag))
        throw HostError(__func__, QStringLiteral("power %1 and drag %2 must be numbers")
                                      .arg(double(power))
                                      .arg(double(drag)));
    const ForceFieldSettings settings{power, drag, a, b, c};
    if (settings == fieldSettings_) return;
    willChange(Part::ForceField, QStringLiteral("settings"));
    fieldSettings_ = settings;
    emit changed(Part::ForceField);
}

void HostModel::Wex_FreeFF() {
    dropForceField();
}

void HostModel::dropForceField() {
    // forceFieldCreated tests fieldX_ alone; freeing with no field is a no-op rather than an
    // error.
    if (!forceFieldCreated()) return;
    willChange(Part::ForceField, QStringLiteral("free"));
    fieldX_ = Plane();
    fieldY_ = Plane();
    emit changed(Part::ForceField);
}

// ---- Status window

void HostModel::Wex_StatusOpen(const QString& caption) {
    // The status window is not in the undo history. Opening it resets the percentage to 0.
    status_ = {true, caption, 0.0};
    emit changed(Part::Status);
}

void HostModel::Wex_Status(double percent) {
    // NaN is refused here because clampTo could not order it; 150 becomes 100 and -5 becomes 0.
    if (std::isnan(percent))
        throw HostError(__func__, QStringLiteral("the percentage is not a number"));
    status_.percent = clampTo(percent, 0.0, 100.0);
    emit changed(Part::Status);
}

void HostModel::Wex_StatusClose() {
    status_.open = false;
    emit changed(Part::Status);
}

// ---- Dialogs

void HostModel::Wex_MessageBox(const QString& text) {
    // Once the 5001st text arrives, the oldest is removed, so at most kKeptMessages are kept. The
    // text is stored before the dialog is shown.
    messages_.append(text);
    if (messages_.size() > kKeptMessages) messages_.removeFirst();
    dialogs_->showMessage(text);
}

QString HostModel::Wex_RequestFile_save(const QString& title, const QString& name,
                                        const QString& filter) {
    // dialogs_ is prepared_ unless setDialogs installed real dialogs, so tests get prepared
    // answers.
    return dialogs_->requestSaveFile(title, name, filter);
}

QString HostModel::Wex_DirectoryBrowse(const QString& folder) {
    return dialogs_->browseFolder(folder);
}

// ---- Resources

int32_t HostModel::Wex_GetInterfacePen(const QString& role) {
    // Roles match without regard to case. The error lists the keys in the map's sorted order.
    const auto pen = pens_.constFind(role.toLower());
    if (pen == pens_.cend())
        throw HostError(__func__, QStringLiteral("no interface pen \"%1\" (the pens are %2)")
                                      .arg(role, pens_.keys().join(QStringLiteral(", "))));
    return *pen;
}

QString HostModel::Wex_GetTempDir() {
    return tempFolder_;
}

QString HostModel::Wex_WallpaperFilename() {
    // A path set by setWallpaperFilename, or one made before, is returned as it is.
    if (!wallpaper_.isEmpty()) return wallpaper_;
    const QString path = tempFolder_ + QStringLiteral("/wallpaper.png");
    try {
        // An existing wallpaper.png in the temporary folder is reused, not written again.
        if (!QFileInfo::exists(path)) writeImageFile(path, demo::wallpaper());
    } catch (const ImageFileError& e) {
        throw HostError(__func__, e.reason());
    }
    // wallpaper_ is set only after a successful write, so a failed write is tried again on the
    // next call.
    wallpaper_ = path;
    return wallpaper_;
}

int32_t HostModel::Wex_GetPaperWidth() {
    return paperBump_.xBound();
}
int32_t HostModel::Wex_GetPaperHeight() {
    return paperBump_.yBound();
}
Plane HostModel::Wex_GetBump() {
    return handOut(paperBump_);
}

Plane HostModel::Wex_GetGradient(int16_t index) {
    // gradients_ holds 8 planes, so valid indices are 0 to 7.
    if (index < 0 || index >= static_cast<int16_t>(gradients_.size()))
        throw HostError(__func__,
                        QStringLiteral("no gradient %1: the host has gradients 0 to 7").arg(index));
    return handOut(gradients_[static_cast<size_t>(index)]);
}

// ---- Display

// The caller says its brushes are done: a hand-over in progress is complete
// with what has arrived, and the caller's step ends.
void HostModel::Wex_Refresh_BrushDisplays() {
    // The commit comes first so that the step closed below is the one holding the hand-over. A
    // commit has already emitted changed(AnimBrush), hence the condition at the end;
    // changed(Brush) is always emitted.
    const bool committed = commitHandOver();
    const HostHistory::Step* step = history_.openStep();
    if (step && step->sourceId == caller_.id) {
        history_.closeStep();
        emit historyChanged();
    }
    emit changed(Part::Brush);
    if (!committed) emit changed(Part::AnimBrush);
}

void HostModel::Wex_SendFormObject(const FormRef& form, int16_t flags) {
    // A form with an empty path is refused. It is recorded before the handler runs, and no handler
    // is needed.
    if (form.path.isEmpty()) throw HostError(__func__, QStringLiteral("no window to show"));
    forms_.append(form);
    if (formHandler_) formHandler_(form, flags);
}

// ---- Whole things

void HostModel::setPicture(const PlaneSet& picture) {
    // Every check runs before wholeStep, so a refused picture opens no step.
    if (!sameShape(picture))
        throw HostError(QStringLiteral("setPicture"),
                        QStringLiteral("the channels differ in size"));
    checkSide("setPicture", picture.r.xBound(), picture.r.yBound(), "picture", maxPixels_);
    wholeStep("Replace picture", [&] { storePicture(picture); });
}

void HostModel::setBrush(const PlaneSet& brush) {
    if (!sameShape(brush))
        throw HostError(QStringLiteral("setBrush"), QStringLiteral("the channels differ in size"));
    checkSide("setBrush", brush.r.xBound(), brush.r.yBound(), "brush", maxPixels_);
    // The brush's active flag is kept in the snapshot by willChange and is not changed here.
    wholeStep("Replace brush", [&] {
        willChange(Part::Brush, QStringLiteral("brush"), Keep::Replaced);
        brush_ = cleaned(brush);
        emit changed(Part::Brush);
    });
}

void HostModel::setAnimBrush(const FrameStackSet& frames) {
    if (!sameShape(frames))
        throw HostError(QStringLiteral("setAnimBrush"),
                        QStringLiteral("the channels differ in size"));
    checkSide("setAnimBrush", frames.r.xBound(), frames.r.yBound(), "brush", maxPixels_);
    checkAnimSize("setAnimBrush", frames.r.xBound(), frames.r.yBound(), frames.r.fBound());
    wholeStep("Replace animated brush", [&] { storeAnimBrush(frames); });
}

// The force field stays with a picture of its size: it still fits every
// pixel. One of another size cannot be used with the new picture.
void HostModel::storePicture(PlaneSet picture) {
    // Compared before willChange, which moves picture_ into the step. fieldSize is read before
    // dropForceField clears fieldX_. Inside wholeStep, dropForceField's willChange adds the field
    // to the same step, so one undo brings back both the picture and the field.
    const bool resized =
        picture.r.xBound() != picture_.r.xBound() || picture.r.yBound() != picture_.r.yBound();
    willChange(Part::Picture, QStringLiteral("picture"), Keep::Replaced);
    picture_ = cleaned(std::move(picture));
    emit changed(Part::Picture);
    if (!resized || !forceFieldCreated()) return;
    const QString fieldSize = QStringLiteral("%1 x %2").arg(fieldX_.xBound()).arg(fieldX_.yBound());
    dropForceField();
    emit notice(QStringLiteral("The force field (%1) was cleared: the new picture is %2 x %3.")
                    .arg(fieldSize)
                    .arg(picture_.r.xBound())
                    .arg(picture_.r.yBound()));
}

void HostModel::storeAnimBrush(const FrameStackSet& frames) {
    willChange(Part::AnimBrush, QStringLiteral("animated brush"), Keep::Replaced);
    anim_ = cleaned(frames);
    // The cursor goes back to the first frame of the new brush.
    animCursor_ = 0;
    emit changed(Part::AnimBrush);
}

// ---- Undo history

void HostModel::willChange(Part part, const QString& key, Keep keep) {
    // A step continues only for the same caller and group and a key not yet used in it. A caller
    // setting picture 0 and then picture 1 stays in one step, while picture 0 again starts a new
    // one. During a hand-over the key test is skipped so the hand-over is never split. Inside
    // wholeStep the open step is used as it is and no keys are added.
    HostHistory::Step* step = history_.openStep();
    if (!inWholeStep_) {
        const int group = groupOf(part);
        const bool continues = step && step->sourceId == caller_.id && step->group == group &&
                               (pendingOf(caller_.id) || !step->keys.contains(key));
        if (!continues) step = &history_.startStep(caller_.id, caller_.name, group);
        step->keys << key;
    }
    // What is about to be replaced whole is moved, not copied: an animated
    // brush can hold hundreds of megabytes.
    auto take = [keep](auto& member) {
        // kept is built from the member's own type, so the lambda serves PlaneSet and
        // FrameStackSet alike.
        std::remove_reference_t<decltype(member)> kept;
        if (keep == Keep::Replaced)
            kept = std::move(member);
        else
            kept = member;
        return kept;
    };
    HostSnapshot& before = step->before;
    switch (part) {
        case Part::Picture:
            // Only the first change of a part in a step is kept, so the step holds that part as it
            // was when the step began. The force field is always copied, because it is never
            // passed as Replaced.
            if (!before.picture) before.picture = take(picture_);
            break;
        case Part::Brush:
            if (!before.brush) before.brush = BrushState{take(brush_), customBrushActive_};
            break;
        case Part::AnimBrush:
            if (!before.anim) before.anim = AnimBrushState{take(anim_), animCursor_};
            break;
        case Part::ForceField:
            if (!before.field) before.field = ForceFieldState{fieldX_, fieldY_, fieldSettings_};
            break;
        case Part::Status:
            break;
    }
    emit historyChanged();
}

void HostModel::wholeStep(const char* operation, const std::function<void()>& change) {
    // A call made while a whole step runs joins the outer step instead of starting another.
    if (inWholeStep_) return change();
    // The step gets an empty source id and the kOperation group; its keys are never filled.
    history_.startStep(QString(), operation, HostHistory::kOperation);
    inWholeStep_ = true;
    try {
        change();
    } catch (...) {
        inWholeStep_ = false;
        swapIn(std::move(history_.openStep()->before));
        history_.discardOpenStep();
        emit historyChanged();
        throw;
    }
    inWholeStep_ = false;
    history_.closeStep();
    emit historyChanged();
}

// Each part present in the snapshot is exchanged with the model's; parts it lacks stay as they
// are. The returned snapshot holds what was replaced, so applying it undoes this swap.
HostSnapshot HostModel::swapIn(HostSnapshot&& snapshot) {
    HostSnapshot old;
    if (snapshot.picture) {
        old.picture = std::exchange(picture_, std::move(*snapshot.picture));
    }
    if (snapshot.brush) {
        old.brush = BrushState{std::exchange(brush_, std::move(snapshot.brush->planes)),
                               std::exchange(customBrushActive_, snapshot.brush->active)};
    }
    if (snapshot.anim) {
        old.anim = AnimBrushState{std::exchange(anim_, std::move(snapshot.anim->frames)),
                                  std::exchange(animCursor_, snapshot.anim->cursor)};
    }
    if (snapshot.field) {
        old.field = ForceFieldState{std::exchange(fieldX_, std::move(snapshot.field->x)),
                                    std::exchange(fieldY_, std::move(snapshot.field->y)),
                                    std::exchange(fieldSettings_, snapshot.field->settings)};
    }
    // Announced once every part is in place, so a window never sees a mix.
    if (old.picture) emit changed(Part::Picture);
    if (old.brush) emit changed(Part::Brush);
    if (old.anim) emit changed(Part::AnimBrush);
    if (old.field) emit changed(Part::ForceField);
    return old;
}

bool HostModel::undo() {
    // The lambda hands the step's snapshot to swapIn and gives back what swapIn replaced.
    // historyChanged is emitted even when there was no step.
    const bool done = history_.undo([this](HostSnapshot&& s) { return swapIn(std::move(s)); });
    emit historyChanged();
    return done;
}

bool HostModel::redo() {
    const bool done = history_.redo([this](HostSnapshot&& s) { return swapIn(std::move(s)); });
    emit historyChanged();
    return done;
}

void HostModel::clearHistory() {
    history_.clear();
    emit historyChanged();
}

void HostModel::setInterfacePen(const QString& role, int32_t colour) {
    if (!pens_.contains(role.toLower()))
        throw HostError(QStringLiteral("setInterfacePen"),
                        QStringLiteral("no interface pen \"%1\"").arg(role));
    // Only the low 24 bits are kept: 0xFF123456 is stored as 0x00123456. Only existing roles can
    // be set; pens are not in the undo history and emit no signal.
    pens_[role.toLower()] = colour & 0x00FFFFFF;
}

void HostModel::setWallpaperFilename(const QString& path) {
    wallpaper_ = path;
}

void HostModel::setDialogs(HostDialogs* dialogs) {
    // nullptr goes back to prepared_, so dialogs_ is never null.
    dialogs_ = dialogs ? dialogs : &prepared_;
}

void HostModel::setFormHandler(std::function<void(const FormRef&, int16_t)> handler) {
    formHandler_ = std::move(handler);
}

}  // namespace wex::host
