#include "forms/qt_services.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace wex {

QString qtFileFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == QStringLiteral("*.*")) pattern = QStringLiteral("*");
        }
        entries << parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return entries.join(QStringLiteral(";;"));
}

QtServices::~QtServices() {
    if (overriding_) QApplication::restoreOverrideCursor();
}

void QtServices::messageBox(const QString& text, MessageKind kind, const QString& title) {
    QMessageBox box(
        kind == MessageKind::Information ? QMessageBox::Information : QMessageBox::NoIcon,
        title.isEmpty() ? QApplication::applicationName() : title, text, QMessageBox::Ok);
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
    const QCursor cursor = cursorFor(pointer, pickerCursor());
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
