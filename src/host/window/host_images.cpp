/*
 * Turns the host's pixel planes into QImages for display: whole pictures and frames are copied
 * channel by channel, and reduced frame thumbnails are sampled straight from the planes. It also
 * draws checkerboard backgrounds that show transparency and a coloured, arrowed view of a
 * two-plane force field. planesToImage, frameToImage, frameThumbnail, fittedOverCheckerboard and
 * forceFieldImage give a null QImage for input without pixels.
 */
#include "host/window/host_images.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace wex::host {
namespace {

// Interleaves four separate channel planes into RGBA bytes, all read with the one stride given.
// The row offset is computed in size_t so large frames do not overflow 32-bit arithmetic.
QImage fromChannels(const uint8_t* r, const uint8_t* g, const uint8_t* b, const uint8_t* a,
                    int32_t width, int32_t height, int32_t stride) {
    QImage img(width, height, QImage::Format_RGBA8888);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* line = img.scanLine(y);
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(stride);
        for (int32_t x = 0; x < width; ++x) {
            line[4 * x + 0] = r[row + x];
            line[4 * x + 1] = g[row + x];
            line[4 * x + 2] = b[row + x];
            line[4 * x + 3] = a[row + x];
        }
    }
    return img;
}

// The force a field byte stands for, -1..1 (128 is none).
double component(uint8_t b) {
    // 0 gives -1, 128 gives 0 and 255 gives 127/128, so the strongest positive force is just short
    // of 1.
    return (b - 128) / 128.0;
}

}  // namespace

QImage planesToImage(const PlaneSet& p) {
    // The red plane's size and stride are used for all four planes.
    if (p.r.empty() || p.r.xBound() < 1 || p.r.yBound() < 1) return {};
    return fromChannels(p.r.data(), p.g.data(), p.b.data(), p.a.data(), p.r.xBound(), p.r.yBound(),
                        p.r.stride());
}

QImage frameToImage(const FrameStackSet& s, int32_t f) {
    // Frame indices below zero or above the red plane's fBound() give a null image, as do an empty
    // set and a frame of zero size.
    if (s.r.empty() || f < 0 || f > s.r.fBound() || s.r.xBound() < 1 || s.r.yBound() < 1) return {};
    return fromChannels(s.r.frame(f), s.g.frame(f), s.b.frame(f), s.a.frame(f), s.r.xBound(),
                        s.r.yBound(), s.r.stride());
}

QImage frameThumbnail(const FrameStackSet& s, int32_t f, QSize box) {
    if (s.r.empty() || f < 0 || f > s.r.fBound() || box.isEmpty()) return {};
    const int32_t w = s.r.xBound(), h = s.r.yBound();
    const double scale =
        std::min(static_cast<double>(box.width()) / w, static_cast<double>(box.height()) / h);
    // A frame no larger than the box comes back whole and unscaled: a 40 × 30 frame in a 56 × 56
    // box has scale 1.4.
    if (scale >= 1) return frameToImage(s, f);
    // The thumbnail keeps the frame's aspect ratio and is at least 1 × 1: a 224 × 112 frame in a
    // 56 × 56 box has scale 0.25 and becomes 56 × 28.
    const int tw = std::max(1, static_cast<int>(std::lround(w * scale)));
    const int th = std::max(1, static_cast<int>(std::lround(h * scale)));
    const uint8_t* channel[4] = {s.r.frame(f), s.g.frame(f), s.b.frame(f), s.a.frame(f)};
    const size_t stride = static_cast<size_t>(s.r.stride());
    // Two samples across and two down in each thumbnail pixel.
    auto sample = [](int t, int half, int32_t size, double scale) {
        // Thumbnail pixel t covers source span t/scale to (t+1)/scale. The two samples sit at a
        // quarter and three quarters of it, clamped to the last row or column. With scale 0.25,
        // pixel 0 reads source 1 and 3, and pixel 1 reads 5 and 7.
        return std::min<int32_t>(size - 1, static_cast<int32_t>((t + (half + 0.5) / 2) / scale));
    };
    QImage out(tw, th, QImage::Format_RGBA8888_Premultiplied);
    for (int ty = 0; ty < th; ++ty) {
        uint8_t* line = out.scanLine(ty);
        const size_t rows[2] = {static_cast<size_t>(sample(ty, 0, h, scale)) * stride,
                                static_cast<size_t>(sample(ty, 1, h, scale)) * stride};
        for (int tx = 0; tx < tw; ++tx) {
            const int32_t columns[2] = {sample(tx, 0, w, scale), sample(tx, 1, w, scale)};
            // sum[c] collects colour × alpha over the four samples, and dividing by 4 × 255 after
            // adding 510 rounds to the mean premultiplied colour; alpha is the rounded mean. One
            // opaque red sample among three clear ones gives red (65025 + 510) / 1020 = 64 and
            // alpha (255 + 2) / 4 = 64.
            int sum[4] = {0, 0, 0, 0};
            for (size_t row : rows)
                for (int32_t column : columns) {
                    const size_t at = row + static_cast<size_t>(column);
                    const int alpha = channel[3][at];
                    for (int c = 0; c < 3; ++c)
                        sum[c] += channel[c][at] * alpha;
                    sum[3] += alpha;
                }
            // Colours are weighted by their alpha, so clear samples add no colour.
            for (int c = 0; c < 3; ++c)
                line[4 * tx + c] = static_cast<uint8_t>((sum[c] + 510) / 1020);
            line[4 * tx + 3] = static_cast<uint8_t>((sum[3] + 2) / 4);
        }
    }
    return out;
}

QImage overCheckerboard(const QImage& picture, Checkerboard shade) {
    // Each shade has two greys; squares alternate by the parity of their column plus row.
    const bool dark = shade == Checkerboard::Dark;
    const QColor even = dark ? QColor(36, 36, 40) : QColor(128, 128, 128);
    const QColor odd = dark ? QColor(64, 64, 70) : QColor(190, 190, 190);
    // RGB32 has no alpha, so the result is opaque and the picture's alpha only blends it over the
    // squares.
    QImage out(picture.size(), QImage::Format_RGB32);
    QPainter p(&out);
    for (int y = 0; y < out.height(); y += 8)
        for (int x = 0; x < out.width(); x += 8)
            p.fillRect(x, y, 8, 8, ((x / 8 + y / 8) % 2) ? odd : even);
    p.drawImage(0, 0, picture);
    return out;
}

QImage fittedOverCheckerboard(const QImage& picture, QSize box, Checkerboard shade) {
    if (picture.isNull() || box.isEmpty()) return {};
    // Enlarging needs both sides smaller than the box. Fast scaling then repeats pixels so they
    // stay sharp, while any reduction is smoothed.
    const bool enlarging = picture.width() < box.width() && picture.height() < box.height();
    return overCheckerboard(
        picture.scaled(box, Qt::KeepAspectRatio,
                       enlarging ? Qt::FastTransformation : Qt::SmoothTransformation),
        shade);
}

QImage forceFieldImage(const Plane& fx, const Plane& fy) {
    // Both planes must have the same size, otherwise the result is null.
    const int w = fx.xBound(), h = fx.yBound();
    if (w < 1 || h < 1 || fy.xBound() != w || fy.yBound() != h) return {};
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double vx = component(fx(x, y)), vy = component(fy(x, y));
            // Strength is clamped to 1, since two full components make a length of √2. Saturation
            // reaches its top at strength 0.25, and brightness runs from 0.15 at no force to 1 at
            // full force.
            const double strength = std::min(1.0, std::hypot(vx, vy));
            // atan2 gives -180..180 degrees; adding 360 and taking the remainder maps that to
            // 0..360 for the hue.
            const double hue = std::fmod(std::atan2(vy, vx) * 180.0 / M_PI + 360.0, 360.0);
            // No force reads as dark grey; a direction shows its colour as it strengthens.
            line[x] = QColor::fromHsvF(hue / 360.0, 0.85 * std::min(1.0, 4 * strength),
                                       0.15 + 0.85 * strength)
                          .rgb();
        }
    }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 200), 1.2));
    // Arrows are at least 16 pixels apart, more on large fields: a 960 × 960 field gets a step of
    // 40, starting half a step in.
    const int step = std::max(16, std::min(w, h) / 24);
    for (int y = step / 2; y < h; y += step)
        for (int x = step / 2; x < w; x += step) {
            const double vx = component(fx(x, y)), vy = component(fy(x, y));
            const double len = std::hypot(vx, vy);
            // Forces under 0.05 draw no arrow.
            if (len < 0.05) continue;
            // Each arrow is centred on its grid point and 0.9 × step × strength long, capped at
            // 0.9 × step above strength 1. Two barbs of 0.18 × step leave the tip about 149
            // degrees either side of the direction.
            const double s = 0.45 * step / std::max(1.0, len);
            const QPointF from(x - vx * s, y - vy * s), to(x + vx * s, y + vy * s);
            p.drawLine(from, to);
            const double a = std::atan2(vy, vx);
            for (double side : {2.6, -2.6})
                p.drawLine(to, to + QPointF(std::cos(a + side), std::sin(a + side)) * step * 0.18);
        }
    return img;
}

}  // namespace wex::host
