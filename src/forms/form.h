// A program window.
//
// Under an optional menu bar, a Form's client area is a Canvas: its
// background colour, its drawings, and the parent of its controls. Controls
// are placed with pixel geometry, in client coordinates.
//
// The window keeps its controls in a collection in the order they were
// added, which is the order theming visits them; a control leaves the
// collection when it is destroyed. Subclasses fill in the handlers:
// onLoad runs once when the window is loaded (by load() or by the first
// show), onPaint whenever the client area repaints, onUnload when the window
// is unloaded (by unload() or by its close box). Destroying a form does not
// run onUnload.
#pragma once

#include <QWidget>
#include <cstdint>
#include <utility>
#include <vector>

#include "forms/canvas.h"

class QMenuBar;

namespace wex {

class Menu;

class Form : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ caption WRITE setCaption NOTIFY captionChanged)
    Q_PROPERTY(int BackColor READ backColor WRITE setBackColor NOTIFY backColorChanged)
    Q_PROPERTY(int ScaleWidth READ scaleWidth)
    Q_PROPERTY(int ScaleHeight READ scaleHeight)

  public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    QString caption() const { return windowTitle(); }
    void setCaption(const QString& caption);
    int32_t backColor() const { return canvas_->backColor(); }
    void setBackColor(int32_t colour) { canvas_->setBackColor(colour); }
    // The client area's size, from the window's size (also while hidden).
    int scaleWidth() const;
    int scaleHeight() const;

    Canvas* canvas() const { return canvas_; }

    // Makes a control of type C, with args followed by its parent (the client
    // area, or a container on it), and adds it to the collection.
    template <class C, class... Args>
    C* add(Args&&... args) {
        return addTo<C>(canvas_, std::forward<Args>(args)...);
    }
    template <class C, class... Args>
    C* addTo(QWidget* container, Args&&... args) {
        auto* control = new C(std::forward<Args>(args)..., container);
        addControl(control);
        return control;
    }
    // A title in the menu bar, or an item of parent's drop-down menu.
    Menu* addMenu(const QString& caption, Menu* parent = nullptr);
    // Adds a control made elsewhere; its owner stays responsible for it.
    void addControl(QObject* control);
    int controlCount() const { return static_cast<int>(controls_.size()); }
    QObject* control(int index) const;

    bool isLoaded() const { return loaded_; }
    void load();
    void unload();

  signals:
    void captionChanged(const QString& caption);
    void backColorChanged(int colour);
    void unloaded();

  protected:
    virtual void onLoad() {}
    virtual void onPaint() {}
    virtual void onUnload() {}

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    int menuBarHeight() const;
    void layoutClientArea();

    Canvas* canvas_;
    QMenuBar* menuBar_ = nullptr;
    std::vector<QObject*> controls_;
    bool loaded_ = false;
};

}  // namespace wex
