/*
 * Records each Services call by name with its arguments as text, in call order, and answers
 * save-file and folder requests from the prepared queue.
 */
#include "forms/recording_services.h"

namespace wex {

void RecordingServices::messageBox(const QString& text, MessageKind kind, const QString& title) {
    // The kind is recorded by name, so tests compare plain strings.
    const QString kindName =
        kind == MessageKind::Information ? QStringLiteral("Information") : QStringLiteral("Plain");
    calls_.push_back({QStringLiteral("messageBox"), {text, kindName, title}});
}

QString RecordingServices::requestSaveFile(const QString& title, const QString& fileName,
                                           const QString& filter) {
    calls_.push_back({QStringLiteral("requestSaveFile"), {title, fileName, filter}});
    return nextAnswer();
}

QString RecordingServices::requestFolder(const QString& title, const QString& startFolder) {
    calls_.push_back({QStringLiteral("requestFolder"), {title, startFolder}});
    return nextAnswer();
}

MousePointer RecordingServices::mousePointer() {
    // Reads are recorded as well, so a BusyPointer shows up as a mousePointer call before its
    // setMousePointer calls.
    calls_.push_back({QStringLiteral("mousePointer"), {}});
    return pointer_;
}

void RecordingServices::setMousePointer(MousePointer pointer) {
    calls_.push_back({QStringLiteral("setMousePointer"), {mousePointerName(pointer)}});
    pointer_ = pointer;
}

void RecordingServices::doEvents() {
    calls_.push_back({QStringLiteral("doEvents"), {}});
    // The call is recorded before the action runs, so any calls the action makes come after it.
    if (doEventsAction_) doEventsAction_();
}

std::vector<ServiceCall> RecordingServices::callsOf(const QString& name) const {
    std::vector<ServiceCall> matching;
    for (const ServiceCall& call : calls_)
        if (call.name == name) matching.push_back(call);
    return matching;
}

QString RecordingServices::nextAnswer() {
    if (answers_.empty()) return {};
    QString answer = answers_.front();
    // Each answer is used once, in the order it was queued.
    answers_.pop_front();
    return answer;
}

}  // namespace wex
