// A picture area: a canvas placed on a form like any other control.
#pragma once

#include "forms/canvas.h"
#include "forms/control.h"

namespace wex {

class PictureBox : public Canvas, public Control {
    Q_OBJECT

  public:
    using Canvas::Canvas;
    ControlKind kind() const override { return ControlKind::PictureBox; }
};

}  // namespace wex
