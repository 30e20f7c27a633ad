// A drawing surface that keeps what is drawn on it.
//
// Drawings go into a persistent image the size of the widget and stay until
// they are drawn over or cleared; the widget paints from that image. All
// coordinates are pixels from the top-left corner, given as floating point
// and rounded to the nearest pixel (ties to even). Whatever falls outside the
// surface is clipped: any coordinates are safe, however far out or not a
// number. Each call writes straight into the image memory and asks for a
// repaint; a run of calls still gives one repaint.
//
// Each shape touches each of its pixels once, so drawing a shape twice in XOR
// mode gives the picture back. Lines include both end points. The dotted
// style sets every other pixel of a line or box outline, starting with the
// first; circles and filled boxes are always solid.
#pragma once

#include <QCursor>
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "forms/mouse.h"

namespace wex {

class Canvas : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int BackColor READ backColor WRITE setBackColor NOTIFY backColorChanged)
    Q_PROPERTY(int ForeColor READ foreColor WRITE setForeColor NOTIFY foreColorChanged)
    Q_PROPERTY(int ScaleWidth READ scaleWidth)
    Q_PROPERTY(int ScaleHeight READ scaleHeight)

  public:
    enum class DrawStyle { Solid, Dotted };
    enum class DrawMode { Copy, Xor };

    explicit Canvas(QWidget* parent = nullptr);

    int32_t backColor() const { return backColor_; }
    // A new background colour clears the drawing, as clear() does.
    void setBackColor(int32_t colour);
    // The colour programs draw with when they have no other in mind.
    int32_t foreColor() const { return foreColor_; }
    void setForeColor(int32_t colour);
    int scaleWidth() const { return width(); }
    int scaleHeight() const { return height(); }

    DrawStyle drawStyle() const { return drawStyle_; }
    void setDrawStyle(DrawStyle style) { drawStyle_ = style; }
    DrawMode drawMode() const { return drawMode_; }
    void setDrawMode(DrawMode mode) { drawMode_ = mode; }

    // A background picture that clear() puts back at the top-left corner.
    const QImage& picture() const { return picture_; }
    void setPicture(const QImage& picture);

    void clear();
    void setPixel(double x, double y, int32_t colour);
    void line(double x1, double y1, double x2, double y2, int32_t colour);
    void box(double x1, double y1, double x2, double y2, int32_t colour);
    void filledBox(double x1, double y1, double x2, double y2, int32_t colour);
    void circle(double centreX, double centreY, double radius, int32_t colour);
    // Copies a picture at its own size; its transparent parts leave the
    // drawing as it was.
    void paintPicture(const QImage& picture, double x, double y);
    // The colour of a pixel, or -1 outside the surface.
    int32_t point(double x, double y) const;

    // The persistent image itself, for loops that write many pixels; call
    // imageChanged() when done so that it shows.
    QImage& image();
    void imageChanged();
    // Repaints now instead of at the next turn of the event loop.
    Q_INVOKABLE void Refresh();

    MousePointer mousePointer() const { return mousePointer_; }
    void setMousePointer(MousePointer pointer);
    // The cursor of MousePointer::Custom; the colour picker until one is set.
    void setMouseIcon(const QCursor& icon);

  signals:
    void backColorChanged(int colour);
    void foreColorChanged(int colour);
    // Raised at the start of every repaint: what a handler draws then shows
    // in the same repaint.
    void Paint();
    // Buttons and shift keys as masks (see mouse.h); MouseDown and MouseUp
    // name the button that changed, MouseMove the buttons held (0 for none).
    void MouseDown(int button, int shift, double x, double y);
    void MouseMove(int button, int shift, double x, double y);
    void MouseUp(int button, int shift, double x, double y);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void syncImageSize();
    void changed();
    void plot(int64_t x, int64_t y, QRgb rgb, bool xorPen);
    void rasterLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2, QRgb rgb);
    QCursor customCursor() const;

    QImage image_;
    QImage picture_;
    int32_t backColor_;
    int32_t foreColor_ = 0;
    DrawStyle drawStyle_ = DrawStyle::Solid;
    DrawMode drawMode_ = DrawMode::Copy;
    MousePointer mousePointer_ = MousePointer::Default;
    std::optional<QCursor> mouseIcon_;
    bool repaintPending_ = false;
    bool painting_ = false;
};

}  // namespace wex
