// "Load brush bmp sequence": loads the BMP or Targa files of a folder through
// the host as the frames of a new animated brush.
#pragma once

#include "frame/plugin_window.h"

namespace wex {

class ComboBox;
class FileListBox;
class kv_button;
class Label;
class PictureBox;
class TextBox;

class SequenceWindow : public PluginWindow {
    Q_OBJECT
  public:
    SequenceWindow(HostObject& host, Services& services);

    ComboBox* fileType() const { return type_; }
    FileListBox* fileList() const { return files_; }
    TextBox* folderBox() const { return folder_; }
    kv_button* selectFolderButton() const { return select_; }
    kv_button* loadButton() const { return load_; }
    PictureBox* banner() const { return banner_; }

  protected:
    void onLoad() override;
    void themeExtras(const InterfacePens& pens) override;

  private:
    void typeChosen();
    void selectFolder();
    void loadSequence();

    PictureBox* banner_;
    Label* bannerText_;
    ComboBox* type_;
    FileListBox* files_;
    TextBox* folder_;
    kv_button* select_;
    kv_button* load_;
};

bool startReelgather(HostObject& host, Services& services);

}  // namespace wex
