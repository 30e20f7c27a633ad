// "Image array to animated brush": cuts the host's picture into a grid of
// equal cells and sends them to the host as the frames of an animated brush.
#pragma once

#include "frame/plugin_window.h"
#include "pixels/pixels.h"

namespace wex {

class kv_button;
class TextBox;

// The picture as fetched once at start.
struct PictureStore {
    int32_t width = 0;
    int32_t height = 0;
    PlaneSet planes;
};

class GridWindow : public PluginWindow {
    Q_OBJECT
  public:
    GridWindow(HostObject& host, Services& services, PictureStore picture);

    TextBox* nxBox() const { return nx_; }
    TextBox* nyBox() const { return ny_; }
    TextBox* nBox() const { return n_; }
    kv_button* okButton() const { return ok_; }
    kv_button* cancelButton() const { return cancel_; }

  protected:
    void onLoad() override { PrefsCallback(*this); }

  private:
    void convert();
    void close();

    PictureStore picture_;
    TextBox* nx_;
    TextBox* ny_;
    TextBox* n_;
    kv_button* ok_;
    kv_button* cancel_;
};

// Start-up: fetches the picture (height, width, then R, G, B, A) and hands
// the window to the host.
bool startGridreel(HostObject& host, Services& services);

}  // namespace wex
