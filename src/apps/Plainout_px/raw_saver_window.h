// "Raw Saver": writes the host's picture buffer to a headerless raw file.
#pragma once

#include "frame/plugin_window.h"
#include "utilities/raw_encoder.h"

namespace wex {

class kv_button;
class OneShotTimer;
class OptionButton;
class PictureBox;

class RawSaverWindow : public PluginWindow {
    Q_OBJECT
  public:
    RawSaverWindow(HostObject& host, Services& services);

    RawChannels channels() const;
    RawByteOrder byteOrder() const;

    OptionButton* rgb() const { return rgb_; }
    OptionButton* rgba() const { return rgba_; }
    OptionButton* argb() const { return argb_; }
    OptionButton* little() const { return little_; }
    OptionButton* big() const { return big_; }
    kv_button* saveButton() const { return save_; }
    kv_button* cancelButton() const { return cancel_; }
    OneShotTimer* refreshTimer() const { return timer_; }

  protected:
    void onLoad() override;
    void themeExtras(const InterfacePens& pens) override;

  private:
    void save();
    void refreshControls();

    PictureBox* channelGroup_;
    OptionButton* rgb_;
    OptionButton* rgba_;
    OptionButton* argb_;
    PictureBox* orderGroup_;
    OptionButton* little_;
    OptionButton* big_;
    kv_button* save_;
    kv_button* cancel_;
    OneShotTimer* timer_;
};

// Start-up: hands the window to the host.
bool startPlainout(HostObject& host, Services& services);

}  // namespace wex
