/*
 * Builds the gallery form, a window with at least one control of each kind and sample settings,
 * for the gallery program and for the test that checks every ControlKind is present. Two helpers
 * supply content: starIcon paints a small image used by both the image box and the icon button,
 * and drawSampleCanvas fills a PictureBox through its drawing calls. Controls sit at fixed pixel
 * positions set through setGeometry, move or setEnds.
 */
#include "gallery_form.h"

#include <QDir>
#include <QPainter>

#include "forms/controls.h"
#include "forms/file_list_box.h"
#include "forms/hprop.h"
#include "forms/kv_button.h"
#include "forms/kv_button3.h"
#include "forms/menu.h"
#include "forms/picture_box.h"
#include "forms/scroll_bar.h"
#include "forms/timer.h"

namespace wex {

namespace {

// Draws a star on a transparent 15 by 15 ARGB image; the points run from 0.5 to 14.5, so the
// outline stays inside the image.
QImage starIcon() {
    QImage icon(15, 15, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0xE0, 0x90, 0x20));
    painter.setPen(Qt::black);
    painter.drawPolygon(QPolygonF({{7.5, 0.5},
                                   {9.5, 5.5},
                                   {14.5, 5.5},
                                   {10.5, 9},
                                   {12, 14.5},
                                   {7.5, 11.5},
                                   {3, 14.5},
                                   {4.5, 9},
                                   {0.5, 5.5},
                                   {5.5, 5.5}}));
    return icon;
}

// Must run after the picture has its size, since every line and box here is derived from width()
// and height().
void drawSampleCanvas(PictureBox& picture) {
    picture.setBackColor(0x202020);
    for (int y = 0; y < picture.height(); ++y)
        picture.line(0, y, picture.width() - 1, y, 0x402010 + (y << 1));
    picture.circle(45, 35, 25, 0x44AAFF);
    picture.filledBox(10, 10, 30, 22, 0x2222EE);
    // The dotted style applies to the frame drawn next and is then set back to solid.
    picture.setDrawStyle(Canvas::DrawStyle::Dotted);
    // The frame is inset 5 pixels from each edge: on a 91 by 71 picture it runs from (5,5) to
    // (85,65).
    picture.box(5, 5, picture.width() - 6, picture.height() - 6, 0xFFFFFF);
    picture.setDrawStyle(Canvas::DrawStyle::Solid);
}

}  // namespace

std::unique_ptr<Form> makeGalleryForm() {
    auto form = std::make_unique<Form>();
    form->setCaption(QStringLiteral("Forms gallery"));
    form->resize(448, 330);

    Menu* options = form->addMenu(QStringLiteral("Options"));
    form->addMenu(QStringLiteral("Keep render"), options);
    form->addMenu(QStringLiteral("-"), options);
    form->addMenu(QStringLiteral("Get brush"), options);

    auto* label = form->add<Label>();
    label->setCaption(QStringLiteral("Label"));
    label->setGeometry(8, 8, 120, 17);

    auto* text = form->add<TextBox>();
    text->setText(QStringLiteral("30"));
    text->setGeometry(8, 28, 120, 21);

    auto* combo = form->add<ComboBox>();
    combo->addItems({QStringLiteral("Targa"), QStringLiteral("Bmp")});
    // Choosing Bmp here gives the combo a starting selection, which a fresh ComboBox lacks.
    combo->setListIndex(1);
    combo->setGeometry(8, 54, 120, 22);

    auto* check = form->add<CheckBox>();
    check->setCaption(QStringLiteral("Save undos"));
    check->setGeometry(8, 80, 120, 17);

    auto* frame = form->add<Frame>();
    frame->setCaption(QStringLiteral("Frame"));
    frame->setGeometry(8, 100, 120, 62);
    for (int i = 0; i < 2; ++i) {
        auto* option = form->addTo<OptionButton>(frame);
        option->setCaption(i == 0 ? QStringLiteral("RGB") : QStringLiteral("RGBA"));
        option->setGeometry(10, 18 + 20 * i, 100, 17);
        // Only the first option starts checked; both have the frame as parent and so act as one
        // group.
        option->setValue(i == 0);
    }

    auto* list = form->add<ListBox>();
    list->addItems({QStringLiteral("Adjust"), QStringLiteral("    Color adjustment"),
                    QStringLiteral("    Color add")});
    list->setGeometry(8, 168, 120, 70);

    auto* files = form->add<FileListBox>();
    // The file list shows the user's home folder, so what it lists varies from machine to machine.
    files->setPath(QDir::homePath());
    files->setGeometry(8, 244, 120, 60);

    auto* picture = form->add<PictureBox>();
    picture->setGeometry(136, 8, 91, 71);
    drawSampleCanvas(*picture);
    picture->setToolTip(QStringLiteral("Click and drag here to change size"));

    auto* pattern = form->add<ImageBox>();
    pattern->setPicture(starIcon());
    pattern->move(232, 8);
    // The image box stays hidden but is still among the form's controls, so its kind counts toward
    // the gallery's set.
    pattern->hide();

    auto* line = form->add<SeparatorLine>();
    line->setBorderColor(0x404040);
    line->setEnds(QLine(136, 86, 440, 86));

    auto* vertical = form->add<ScrollBar>(Qt::Vertical);
    vertical->setRange(0, 255);
    vertical->setGeometry(232, 8, 19, 71);

    auto* horizontal = form->add<ScrollBar>(Qt::Horizontal);
    horizontal->setRange(0, 100);
    horizontal->setGeometry(260, 62, 180, 17);

    auto* timer = form->add<OneShotTimer>();
    timer->setInterval(100);

    for (int i = 0; i < 2; ++i) {
        auto* button = form->add<kv_button>();
        button->setCaption(i == 0 ? QStringLiteral("Render") : QStringLiteral("Contour"));
        // The second button is a toggle and starts switched on; the first is not a toggle and
        // starts off.
        button->setToggle(i == 1);
        button->setOn(i == 1);
        button->setTag(QStringLiteral("Setting"));
        button->setGradient(1.1f);
        button->setGeometry(136 + 104 * i, 96, 95, 19);
    }

    auto* slider = form->add<HProp>();
    slider->setValue(40);
    slider->setGeometry(136, 124, 150, 17);

    auto* spline = form->add<KV_Button3>();
    // The same star image drawn for the image box above.
    spline->setPicture(starIcon());
    spline->setToggle(true);
    spline->setValue(-1);
    spline->setToolTip(QStringLiteral("Enable spline smoothing"));
    spline->setGeometry(296, 120, 23, 23);
    return form;
}

}  // namespace wex
