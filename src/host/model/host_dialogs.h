// The dialogs that plug-ins ask the host to show.
//
// The host's window plugs in real dialogs; a headless host answers from
// answers prepared by scripts and tests.
#pragma once

#include <QString>
#include <deque>

namespace wex::host {

class HostDialogs {
  public:
    virtual ~HostDialogs() = default;

    virtual void showMessage(const QString& text) = 0;
    // The path chosen for saving, "" when the user cancels.
    virtual QString requestSaveFile(const QString& title, const QString& name,
                                    const QString& filter) = 0;
    // The folder chosen, starting from folder.
    virtual QString browseFolder(const QString& folder) = 0;
};

// Each prepared answer is used once, in the order prepared. With none left, a
// save request is cancelled and a folder request keeps the folder it starts
// from. Messages need no answer.
class PreparedDialogs : public HostDialogs {
  public:
    enum class Kind { Save, Folder };

    void prepare(Kind kind, const QString& answer);

    void showMessage(const QString&) override {}
    QString requestSaveFile(const QString& title, const QString& name,
                            const QString& filter) override;
    QString browseFolder(const QString& folder) override;

  private:
    static QString take(std::deque<QString>& answers, const QString& otherwise);

    std::deque<QString> save_;
    std::deque<QString> folder_;
};

}  // namespace wex::host
