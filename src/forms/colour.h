// Colours cross every interface of the forms layer as 32-bit 0x00BBGGRR
// values: red in the low byte, blue in the third, the top byte unused. These
// convert them to and from Qt's 0xAARRGGBB; the top byte of a value is ignored.
#pragma once

#include <QColor>
#include <cstdint>

namespace wex {

inline QRgb rgbFromBgr(int32_t bgr) {
    const auto v = static_cast<uint32_t>(bgr);
    return qRgb(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                static_cast<int>((v >> 16) & 0xFF));
}

inline int32_t bgrFromRgb(QRgb rgb) {
    return qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16);
}

inline QColor colourFromBgr(int32_t bgr) {
    return QColor(rgbFromBgr(bgr));
}

inline int32_t bgrFromColour(const QColor& colour) {
    return bgrFromRgb(colour.rgb());
}

}  // namespace wex
