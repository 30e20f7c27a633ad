// Shows the gallery form. With --screenshot FILE it saves a picture of the
// window once it is on screen and quits.
#include <QApplication>
#include <QTimer>

#include "gallery_form.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const qsizetype shot = args.indexOf(QStringLiteral("--screenshot"));
    auto form = wex::makeGalleryForm();
    form->show();
    if (shot > 0 && shot + 1 < args.size()) {
        const QString file = args[shot + 1];
        QTimer::singleShot(300, form.get(),
                           [&form, file] { QApplication::exit(form->grab().save(file) ? 0 : 1); });
    }
    return QApplication::exec();
}
