/*
 * Keeps the entry's properties on the QAction the caller placed in a menu, so each getter reads
 * the action and each setter returns early when the value is unchanged.
 */
#include "forms/menu.h"

#include <QMenu>

namespace wex {

Menu::Menu(QAction* action, QWidget* parent) : QObject(parent), action_(action) {
    // A caption of "-" turns the action into a separator, both here and whenever the caption is
    // set again.
    action_->setSeparator(action_->text() == QStringLiteral("-"));
    connect(action_, &QAction::triggered, this, [this] { emit Click(); });
}

void Menu::setCaption(const QString& caption) {
    if (caption == action_->text()) return;
    action_->setText(caption);
    action_->setSeparator(caption == QStringLiteral("-"));
    emit captionChanged(caption);
}

void Menu::setEnabled(bool enabled) {
    if (enabled == action_->isEnabled()) return;
    action_->setEnabled(enabled);
    emit enabledChanged(enabled);
}

void Menu::setVisible(bool visible) {
    if (visible == action_->isVisible()) return;
    action_->setVisible(visible);
    emit visibleChanged(visible);
}

void Menu::setChecked(bool checked) {
    if (checked == action_->isChecked()) return;
    action_->setCheckable(true);
    action_->setChecked(checked);
    emit checkedChanged(checked);
}

QMenu* Menu::subMenu() {
    // Made on the first call, titled with the caption at that moment and owned by the window given
    // at construction.
    if (!action_->menu())
        action_->setMenu(new QMenu(action_->text(), qobject_cast<QWidget*>(parent())));
    return action_->menu();
}

}  // namespace wex
