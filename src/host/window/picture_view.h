// The host's viewer: a picture fitted to its area or shown at a zoom, with
// scroll bars, panning and zooming as users of paint programs expect them.
//
// Zoom is the number of screen pixels per picture pixel. The view starts
// fitted; a zoom of its own keeps the picture point under the pointer (or the
// centre, from a menu) where it was. Panning: drag with the middle button, or
// hold the space bar and drag with the left one. Ctrl+wheel zooms about the
// pointer; the wheel alone scrolls, sideways with Shift.
#pragma once

#include <QImage>
#include <QScrollArea>

namespace wex::host {

class PictureView : public QScrollArea {
    Q_OBJECT
  public:
    static constexpr double kMinZoom = 1.0 / 16;
    static constexpr double kMaxZoom = 32.0;
    // One zoom step of the menu, the keys and each notch of the wheel.
    static constexpr double kZoomStep = 1.25;

    explicit PictureView(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    const QImage& image() const { return image_; }

    bool fitting() const { return fitting_; }
    // The zoom the picture is shown at, fitted or chosen.
    double zoom() const;
    // "Fit (73 %)" or "150 %".
    QString zoomText() const;

    void fit();
    // Zooms so that the picture point at `anchor` (viewport coordinates)
    // stays there; limited to kMinZoom..kMaxZoom.
    void setZoom(double zoom, QPointF anchor);
    void setZoom(double zoom);  // about the centre of the view
    void zoomIn();
    void zoomOut();

  signals:
    void zoomChanged();

  protected:
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    class Canvas;
    double fitZoom() const;
    void layoutCanvas();
    void updatePanCursor();
    // Holding the space bar arms the left button for panning; true when the
    // event was the space bar's.
    bool spaceKey(QKeyEvent* event, bool held);

    QImage image_;
    Canvas* canvas_;
    bool fitting_ = true;
    double zoom_ = 1.0;  // when not fitting
    bool spaceHeld_ = false;
    bool panning_ = false;
    QPoint panFrom_;
};

}  // namespace wex::host
