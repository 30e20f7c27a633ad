/*
 * Builds the form font, using Arial if the font database has it and Liberation Sans otherwise, at
 * 8.25 points.
 */
#include "forms/font.h"

#include <QFontDatabase>

namespace wex {

QFont formFont() {
    const QString family = QFontDatabase::hasFamily(QStringLiteral("Arial"))
                               ? QStringLiteral("Arial")
                               : QStringLiteral("Liberation Sans");
    QFont font(family);
    font.setPointSizeF(8.25);
    return font;
}

}  // namespace wex
