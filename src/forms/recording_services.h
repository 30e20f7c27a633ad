// Services for tests: every call is recorded in order, and requests are
// answered from a queue of prepared answers (an empty answer, as a cancel,
// once the queue is empty). Message boxes return at once.
#pragma once

#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include "forms/services.h"

namespace wex {

struct ServiceCall {
    QString name;  // the Services method called
    QStringList args;
    bool operator==(const ServiceCall&) const = default;
};

class RecordingServices : public Services {
  public:
    void messageBox(const QString& text, MessageKind kind, const QString& title) override;
    QString requestSaveFile(const QString& title, const QString& fileName,
                            const QString& filter) override;
    QString requestFolder(const QString& title, const QString& startFolder) override;
    MousePointer mousePointer() override;
    void setMousePointer(MousePointer pointer) override;
    // Records the call, then runs the action set for it, if any: a test's
    // way to act "while the program waits", such as clicking Stop.
    void doEvents() override;

    void queueAnswer(const QString& answer) { answers_.push_back(answer); }
    void setDoEventsAction(std::function<void()> action) { doEventsAction_ = std::move(action); }

    const std::vector<ServiceCall>& calls() const { return calls_; }
    // The recorded calls of one method, in order.
    std::vector<ServiceCall> callsOf(const QString& name) const;
    void clearCalls() { calls_.clear(); }

  private:
    QString nextAnswer();

    std::vector<ServiceCall> calls_;
    std::deque<QString> answers_;
    std::function<void()> doEventsAction_;
    MousePointer pointer_ = MousePointer::Default;
};

}  // namespace wex
