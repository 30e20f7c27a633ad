/*
 * Implements the program window. A Canvas fills the client area and sits beneath a menu bar that
 * is made only when the first top-level menu is added. Controls join a collection that removes
 * them on their destroyed signal. The loaded_ flag makes onLoad run once per load and onUnload run
 * only for a loaded window.
 */
#include "forms/form.h"

#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

#include "forms/font.h"
#include "forms/menu.h"

namespace wex {

Form::Form(QWidget* parent) : QWidget(parent), canvas_(new Canvas(this)) {
    setFont(formFont());
    connect(canvas_, &Canvas::backColorChanged, this, &Form::backColorChanged);
    // The lambda calls onPaint through the virtual table when Paint fires, so a subclass's
    // override runs.
    connect(canvas_, &Canvas::Paint, this, [this] { onPaint(); });
    layoutClientArea();
}

// Controls are destroyed with the window's children, after the collection;
// they must not report back to it then.
Form::~Form() {
    for (QObject* control : controls_)
        control->disconnect(this);
}

void Form::setCaption(const QString& caption) {
    if (caption == windowTitle()) return;
    setWindowTitle(caption);
    emit captionChanged(caption);
}

int Form::scaleWidth() const {
    return width();
}

int Form::scaleHeight() const {
    // Clamped to 0, so a window shorter than its menu bar gets an empty canvas.
    return std::max(0, height() - menuBarHeight());
}

Menu* Form::addMenu(const QString& caption, Menu* parent) {
    QAction* action = nullptr;
    if (parent) {
        action = parent->subMenu()->addAction(caption);
    } else {
        if (!menuBar_) {
            menuBar_ = new QMenuBar(this);
            // The canvas must move down below the newly made bar.
            layoutClientArea();
        }
        action = menuBar_->addMenu(caption)->menuAction();
    }
    auto* menu = new Menu(action, this);
    addControl(menu);
    return menu;
}

void Form::addControl(QObject* control) {
    controls_.push_back(control);
    connect(control, &QObject::destroyed, this, [this](QObject* gone) {
        // std::remove erases every entry for the control, including duplicates left by adding it
        // twice.
        controls_.erase(std::remove(controls_.begin(), controls_.end(), gone), controls_.end());
    });
}

QObject* Form::control(int index) const {
    return index >= 0 && index < controlCount() ? controls_[static_cast<size_t>(index)] : nullptr;
}

void Form::load() {
    if (loaded_) return;
    // The flag is set before onLoad, so a show from inside onLoad does not run onLoad again.
    loaded_ = true;
    onLoad();
}

void Form::unload() {
    // close() goes through closeEvent, which runs onUnload; a window that was never loaded is only
    // hidden.
    if (loaded_)
        close();
    else
        hide();
}

void Form::showEvent(QShowEvent* event) {
    load();
    QWidget::showEvent(event);
}

void Form::closeEvent(QCloseEvent* event) {
    if (loaded_) {
        // After this, a later show loads the window again and runs onLoad once more.
        loaded_ = false;
        onUnload();
        emit unloaded();
    }
    // Accepted in every case; nothing here can veto the close.
    event->accept();
}

void Form::resizeEvent(QResizeEvent* event) {
    layoutClientArea();
    QWidget::resizeEvent(event);
}

int Form::menuBarHeight() const {
    return menuBar_ ? menuBar_->sizeHint().height() : 0;
}

void Form::layoutClientArea() {
    const int top = menuBarHeight();
    if (menuBar_) menuBar_->setGeometry(0, 0, width(), top);
    canvas_->setGeometry(0, top, scaleWidth(), scaleHeight());
}

}  // namespace wex
