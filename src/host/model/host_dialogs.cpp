/*
 * Answers plug-in dialogs from the queues that scripts and tests fill through prepare, one answer
 * per request, first in, first out.
 */
#include "host/model/host_dialogs.h"

namespace wex::host {

void PreparedDialogs::prepare(Kind kind, const QString& answer) {
    (kind == Kind::Save ? save_ : folder_).push_back(answer);
}

QString PreparedDialogs::requestSaveFile(const QString&, const QString&, const QString&) {
    // With no save answer left, the empty QString means cancelled.
    return take(save_, QString());
}

QString PreparedDialogs::browseFolder(const QString& folder) {
    return take(folder_, folder);
}

QString PreparedDialogs::take(std::deque<QString>& answers, const QString& otherwise) {
    if (answers.empty()) return otherwise;
    QString answer = answers.front();
    answers.pop_front();
    return answer;
}

}  // namespace wex::host
