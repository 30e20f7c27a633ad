// "Raw Saver": writes the host's picture buffer to a headerless raw file.
#pragma once

#include "frame/plugin_window.h"
#include "utilities/raw_encoder.h"

namespace wex {

class kv_button;
class Label;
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
    // The picture's size, which a reader of the headerless file needs.
    Label* sizeLabel() const { return size_; }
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
    Label* size_;
    OneShotTimer* timer_;
};

// The file a save writes: `chosen`, with ".raw" added when its name has no
// extension (the file has no header, so its name is all that says what it is).
QString rawFilePath(const QString& chosen);

// Start-up: hands the window to the host.
bool startPlainout(HostObject& host, Services& services);

}  // namespace wex
