/*
 * Carries out Services with Qt's message box and file dialogs, converts the programs' '|' filters
 * into Qt's form, and shows the program-wide pointer through QApplication's override cursor,
 * keeping at most one override pushed so it can be replaced or removed.
 */
#include "forms/qt_services.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "forms/form.h"

namespace wex {

QString qtFileFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    // Parts are taken as description and pattern pairs, so a last odd part has no patterns and is
    // dropped. For example, "Text|*.txt;*.log" gives "Text (*.txt *.log)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            // Plain "*" also matches names without a dot, which "*.*" would not.
            if (pattern == QStringLiteral("*.*")) pattern = QStringLiteral("*");
        }
        entries << parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return entries.join(QStringLiteral(";;"));
}

QtServices::~QtServices() {
    // Pops the one override this object pushed, so the pointer does not stay changed after the
    // services are gone.
    if (overriding_) QApplication::restoreOverrideCursor();
}

namespace {

// The window a message belongs over: the modal one up, else the active one,
// else the program's first window on screen (without a window manager no
// window need be active). A box without one opened in a corner of the screen.
QWidget* messageOwner() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<Form*>(w) && w->isVisible()) return w;
    return nullptr;
}

}  // namespace

void QtServices::messageBox(const QString& text, MessageKind kind, const QString& title) {
    QMessageBox box(
        kind == MessageKind::Information ? QMessageBox::Information : QMessageBox::NoIcon,
        title.isEmpty() ? QApplication::applicationName() : title, text, QMessageBox::Ok,
        messageOwner());
    box.exec();
}

QString QtServices::requestSaveFile(const QString& title, const QString& fileName,
                                    const QString& filter) {
    return QFileDialog::getSaveFileName(nullptr, title, fileName, qtFileFilter(filter));
}

QString QtServices::requestFolder(const QString& title, const QString& startFolder) {
    return QFileDialog::getExistingDirectory(nullptr, title, startFolder);
}

void QtServices::setMousePointer(MousePointer pointer) {
    pointer_ = pointer;
    if (pointer == MousePointer::Default) {
        if (overriding_) QApplication::restoreOverrideCursor();
        overriding_ = false;
        return;
    }
    // Custom always gets the eyedropper here; no other custom cursor is passed.
    const QCursor cursor = cursorFor(pointer, pickerCursor());
    // Only one override is ever pushed and later pointers replace it, so a single restore, on
    // Default or in the destructor, undoes it.
    if (overriding_)
        QApplication::changeOverrideCursor(cursor);
    else
        QApplication::setOverrideCursor(cursor);
    overriding_ = true;
}

void QtServices::doEvents() {
    QApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace wex
