// "Brush transparency": gives the host's brush a feathered transparency
// inside its own shape. The pad sets the centre point, the two level bars the
// centre and edge levels, the slider the softness; every change recomputes
// the whole map and repaints the preview. The result goes to the host with
// "Apply to brush"; "Restore brush" sends the brush back as it was fetched.
#pragma once

#include <array>

#include "frame/plugin_window.h"
#include "transparency/transparency.h"

namespace wex {

class HProp;
class ImageBox;
class KV_Button3;
class kv_button;
class PictureBox;
class ScrollBar;

class TransparencyWindow : public PluginWindow {
    Q_OBJECT
  public:
    // What the side buttons of either bar set it to, top to bottom.
    static constexpr std::array<int, 3> kSideButtonValues{0, 128, 255};

    TransparencyWindow(HostObject& host, Services& services, transparency::BrushStore brush);

    const transparency::TransparencyStore& store() const { return store_; }

    PictureBox* pad() const { return pad_; }
    // Centre level LC = 255 - value; edge level LE = 255 - value.
    ScrollBar* centreBar() const { return centreBar_; }
    ScrollBar* edgeBar() const { return edgeBar_; }
    const std::array<KV_Button3*, 3>& centreButtons() const { return centreButtons_; }
    const std::array<KV_Button3*, 3>& edgeButtons() const { return edgeButtons_; }
    PictureBox* preview() const { return preview_; }
    HProp* softness() const { return softness_; }
    kv_button* applyButton() const { return apply_; }
    kv_button* getButton() const { return get_; }
    kv_button* restoreButton() const { return restore_; }
    // The host's wallpaper, loaded and kept out of sight.
    ImageBox* wallpaper() const { return wallpaper_; }

  protected:
    void onLoad() override;

  private:
    std::array<KV_Button3*, 3> addSideButtons(ScrollBar* bar, int x, const QString& level);
    void moveCentre(int button, double x, double y);
    void paintPad();
    void recompute();
    bool hostBrushDiffers();
    void applyToBrush();
    void getCurrentBrush();
    void restoreBrush();

    transparency::TransparencyStore store_;
    PictureBox* pad_;
    ScrollBar* centreBar_;
    ScrollBar* edgeBar_;
    std::array<KV_Button3*, 3> centreButtons_;
    std::array<KV_Button3*, 3> edgeButtons_;
    PictureBox* preview_;
    HProp* softness_;
    kv_button* apply_;
    kv_button* get_;
    kv_button* restore_;
    ImageBox* wallpaper_;
};

// Start-up: without a brush in the host, the host says "No brush" and the
// program ends without a window; otherwise the brush is fetched and the
// window handed over.
bool startFeatherly(HostObject& host, Services& services);

}  // namespace wex
