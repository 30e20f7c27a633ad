#include "host/model/host_history.h"

namespace wex::host {
namespace {

template <typename Set>
size_t setBytes(const Set& set) {
    size_t n = 0;
    for (int c = 0; c < 4; ++c)
        n += set.channel(c).size();
    return n;
}

size_t stepBytes(const HostHistory::Step& step) {
    return step.before.bytes();
}

}  // namespace

size_t HostSnapshot::bytes() const {
    size_t n = 0;
    if (picture) n += setBytes(*picture);
    if (brush) n += setBytes(brush->planes);
    if (anim) n += setBytes(anim->frames);
    if (field) n += field->x.size() + field->y.size();
    return n;
}

QString HostSnapshot::partsText() const {
    QStringList parts;
    if (picture) parts << QStringLiteral("picture");
    if (brush) parts << QStringLiteral("brush");
    if (anim) parts << QStringLiteral("animated brush");
    if (field) parts << QStringLiteral("force field");
    if (parts.size() < 2) return parts.join(QString());
    const QString last = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

HostHistory::Step& HostHistory::startStep(const QString& sourceId, const QString& sourceName,
                                          int group) {
    closeStep();
    open_ = Step{sourceId, sourceName, {}, group, {}};
    return *open_;
}

void HostHistory::closeStep() {
    if (!open_) return;
    if (open_->before.empty()) return open_.reset();
    redo_.clear();  // a new change: what was undone cannot be redone on top of it
    undo_.push_back(std::move(*open_));
    open_.reset();
    trim();
}

void HostHistory::clear() {
    open_.reset();
    undo_.clear();
    redo_.clear();
}

bool HostHistory::undo(const Swap& restore) {
    return move(undo_, redo_, restore);
}

bool HostHistory::redo(const Swap& restore) {
    return move(redo_, undo_, restore);
}

// Takes the last step of `from`, swaps its parts with the host's and keeps it
// at the end of `to`, where it is the next step back the other way.
bool HostHistory::move(std::deque<Step>& from, std::deque<Step>& to, const Swap& restore) {
    closeStep();
    if (from.empty()) return false;
    Step step = std::move(from.back());
    from.pop_back();
    step.before = restore(std::move(step.before));
    to.push_back(std::move(step));
    trim();
    return true;
}

QStringList HostHistory::undoNames() const {
    QStringList names;
    if (open_) names << open_->name();
    for (auto s = undo_.rbegin(); s != undo_.rend(); ++s)
        names << s->name();
    return names;
}

QStringList HostHistory::redoNames() const {
    QStringList names;
    if (open_ && !open_->before.empty()) return names;  // a change since the last undo
    for (auto s = redo_.rbegin(); s != redo_.rend(); ++s)
        names << s->name();
    return names;
}

size_t HostHistory::bytes() const {
    size_t n = open_ ? stepBytes(*open_) : 0;
    for (const Step& s : undo_)
        n += stepBytes(s);
    for (const Step& s : redo_)
        n += stepBytes(s);
    return n;
}

// The oldest steps go first: the undo steps from the oldest on, then the redo
// steps from the one furthest away.
void HostHistory::trim() {
    while (undo_.size() + redo_.size() > kMaxSteps && !undo_.empty())
        undo_.pop_front();
    size_t total = bytes();
    while (total > limit_ && !undo_.empty()) {
        total -= stepBytes(undo_.front());
        undo_.pop_front();
    }
    while (total > limit_ && !redo_.empty()) {
        total -= stepBytes(redo_.front());
        redo_.pop_front();
    }
}

}  // namespace wex::host
