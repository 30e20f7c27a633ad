// The font every program window uses: Arial 8.25 pt, or its metric twin
// Liberation Sans where Arial is not installed, so text fits the pixel
// layouts the windows were designed with.
#pragma once

#include <QFont>

namespace wex {

QFont formFont();

}  // namespace wex
