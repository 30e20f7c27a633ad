// The settings editor of the light-effects renderer: the layers of one .lfs
// file with every setting editable, a live preview, and save / save as.
#pragma once

#include "halo/halocaster.h"
#include "halo/lfs.h"

#include <QDialog>
#include <QImage>

#include <filesystem>
#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QFormLayout;
class QWidget;

namespace wex::halo {

// A picture of the render for painting (the spare column and row left out).
QImage toImage(const RgbPlanes& planes);

class HaloEditor : public QDialog {
    Q_OBJECT

  public:
    // Opens `path`; a file that cannot be read starts an empty effect and
    // the status line says why.
    explicit HaloEditor(std::filesystem::path path, QWidget* parent = nullptr);

    const LightEffect& effect() const { return effect_; }
    const std::filesystem::path& path() const { return path_; }
    const QImage& preview() const { return preview_; }
    QString status() const;

    // Changes one setting of one layer, as the setting's control does.
    // Returns why the value was refused, or an empty text.
    std::string setValue(int layer, const std::string& key, std::vector<double> value);
    void selectLayer(int layer);
    void addLayer(LayerKind kind);
    void removeLayer();
    void moveLayer(int by);

    bool save();
    bool saveAs();

    // Asks where to save as; the file dialog by default, replaced in tests.
    std::function<QString()> askSavePath;

    // Edits not yet saved.
    bool hasUnsavedEdits() const { return unsaved_; }
    // Asks, on closing with unsaved edits, whether to save them; a message
    // box over the editor by default, replaced in tests.
    enum class UnsavedChoice { Save, Discard, Cancel };
    std::function<UnsavedChoice()> askAboutUnsaved;

    // Every way of closing (Close, Escape, the close box) comes here: with
    // unsaved edits it asks first and stays open on Cancel or a failed save.
    void done(int result) override;

  private:
    void buildWindow();
    void refreshLayerList();
    void rebuildSettings();
    QWidget* settingControl(int layer, const FieldSpec& field);
    void changed();
    void renderPreview();
    bool writeTo(const std::filesystem::path& path);
    void setStatus(const QString& text);
    void updateTitle();

    std::filesystem::path path_;
    LightEffect effect_;
    int selected_ = -1;
    QImage preview_;
    QListWidget* layers_ = nullptr;
    QFormLayout* settings_ = nullptr;
    QWidget* settingsPanel_ = nullptr;
    QLabel* previewLabel_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    bool unsaved_ = false;
};

// Makes ShowEditor() of `caster` open a HaloEditor on its settings file,
// modal to `parent`.
void installEditor(Halocaster& caster, QWidget* parent);

}  // namespace wex::halo
