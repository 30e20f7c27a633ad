// A menu entry: a title in the window's menu bar or an item under another
// entry. The caption "-" makes a separator line.
#pragma once

#include <QAction>
#include <QObject>
#include <QString>

#include "forms/control.h"

class QMenu;

namespace wex {

class Menu : public QObject, public Control {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ caption WRITE setCaption NOTIFY captionChanged)
    Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool Visible READ isVisible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(bool Checked READ isChecked WRITE setChecked NOTIFY checkedChanged)

  public:
    // The entry shows through action, which the caller has put into a menu
    // bar or a parent's drop-down menu. A drop-down menu made for the entry's
    // own items belongs to parent, the window.
    Menu(QAction* action, QWidget* parent);
    ControlKind kind() const override { return ControlKind::Menu; }

    QString caption() const { return action_->text(); }
    void setCaption(const QString& caption);
    bool isEnabled() const { return action_->isEnabled(); }
    void setEnabled(bool enabled);
    bool isVisible() const { return action_->isVisible(); }
    void setVisible(bool visible);
    bool isChecked() const { return action_->isChecked(); }
    void setChecked(bool checked);

    QAction* action() const { return action_; }
    // The drop-down menu holding this entry's items, made on first use.
    QMenu* subMenu();

  signals:
    void captionChanged(const QString& caption);
    void enabledChanged(bool enabled);
    void visibleChanged(bool visible);
    void checkedChanged(bool checked);
    void Click();

  private:
    QAction* action_;
};

}  // namespace wex
