// The pictures of the editor's flat icon buttons, drawn in code.
#pragma once

#include <QImage>

namespace wex::icons {

QImage play();
QImage playBackwards();
QImage zoomIn();
QImage zoomOut();
QImage createKey();
QImage deleteKey();
QImage clearKeys();
QImage spline();

}  // namespace wex::icons
