// The host's undo history: every change of the picture, the brush, the
// animated brush and the force field, whoever made it, as steps that can be
// taken back and done again.
//
// A step belongs to one source (a program on the bus, the host's window, a
// script) and holds, for each part it changed, that part as it was before the
// step; undoing swaps that state with the current one, so the same record
// serves redo. The model decides where a step ends (host_model.h says how);
// the history keeps the steps and bounds their memory: when the steps hold
// more than the limit, the oldest are dropped first. The step still being
// made is never dropped: a hand-over in progress may need it to go back.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "pixels/pixels.h"

namespace wex::host {

struct ForceFieldSettings {
    float power = 1.0f;
    float drag = 0.05f;
    int16_t a = 0;
    int16_t b = 0;
    int16_t c = 0;
    bool operator==(const ForceFieldSettings&) const = default;
};

struct BrushState {
    PlaneSet planes;
    bool active = false;
};

struct AnimBrushState {
    FrameStackSet frames;
    int32_t cursor = 0;
};

struct ForceFieldState {
    Plane x;
    Plane y;
    ForceFieldSettings settings;
};

// Some of the host's parts, as they were at one moment.
struct HostSnapshot {
    std::optional<PlaneSet> picture;
    std::optional<BrushState> brush;
    std::optional<AnimBrushState> anim;
    std::optional<ForceFieldState> field;

    bool empty() const { return !picture && !brush && !anim && !field; }
    size_t bytes() const;
    // "brush and animated brush": the parts held, as a menu names them.
    QString partsText() const;
};

class HostHistory {
  public:
    static constexpr size_t kDefaultLimit = size_t{1} << 30;
    // The most steps kept, however little each holds: every array a step
    // keeps may be memory a program sent, which stays a mapping with a
    // descriptor of its own, and a process may hold only so many of either
    // (the host raises its descriptor limit as far as it may; see main.cpp).
    static constexpr size_t kMaxSteps = 1000;
    // The group of a step that is one whole operation of the host's own.
    static constexpr int kOperation = -1;

    explicit HostHistory(size_t limitBytes = kDefaultLimit) : limit_(limitBytes) {}

    struct Step {
        QString sourceId;    // who made it: a bus name, or empty for the host itself
        QString sourceName;  // how the menu names the source
        QStringList keys;    // what the step changed, so a repeat can start a new step
        int group = 0;       // the kind of thing the step changed
        HostSnapshot before;
        // "brush from Create fx brush"; a control operation is named by itself.
        QString name() const {
            return group == kOperation ? sourceName : before.partsText() + " from " + sourceName;
        }
    };

    // The step being made, if any.
    Step* openStep() { return open_ ? &*open_ : nullptr; }
    // Closes the step being made and starts a new one. The redo steps go
    // once a step has changed something.
    Step& startStep(const QString& sourceId, const QString& sourceName, int group);
    // Makes the step being made an undo step (a step that changed nothing goes).
    void closeStep();
    // Forgets the step being made, without changing the host (its changes
    // were taken back by the caller).
    void discardOpenStep() { open_.reset(); }
    void clear();

    // restore(s) puts s into the host and returns the same parts as they were.
    using Swap = std::function<HostSnapshot(HostSnapshot&&)>;
    bool undo(const Swap& restore);
    bool redo(const Swap& restore);

    // Names of the steps, the next one to undo or redo first.
    QStringList undoNames() const;
    QStringList redoNames() const;

    size_t bytes() const;
    size_t limit() const { return limit_; }

  private:
    bool move(std::deque<Step>& from, std::deque<Step>& to, const Swap& restore);
    void trim();

    size_t limit_;
    std::optional<Step> open_;
    std::deque<Step> undo_;  // oldest first
    std::deque<Step> redo_;  // the next one to redo last
};

}  // namespace wex::host
