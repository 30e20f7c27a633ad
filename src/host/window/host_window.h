// The stand-in host's window: what the host holds, and the programs' menu.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>
#include <memory>

#include "host/model/host_dialogs.h"
#include "host/model/host_model.h"
#include "host/window/host_images.h"

class QLabel;
class QProgressDialog;
class QPushButton;
class QSettings;
class QTabWidget;

namespace wex::host {

class FrameStrip;
class PictureView;

// The host's dialogs on the desktop, over the host's window.
class WindowDialogs : public HostDialogs {
  public:
    explicit WindowDialogs(QWidget* owner) : owner_(owner) {}
    void showMessage(const QString& text) override;
    QString requestSaveFile(const QString& title, const QString& name,
                            const QString& filter) override;
    QString browseFolder(const QString& folder) override;

  private:
    QWidget* owner_;
};

class HostWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit HostWindow(HostModel& model, QWidget* parent = nullptr);
    ~HostWindow() override;

    // What the views show, for tests.
    const QImage& pictureShown() const;
    const QImage& brushShown() const;
    const QImage& fieldShown() const;
    int stripCount() const;
    QString statusText() const;
    // The caption under the animated brush ("frame 2 of 30").
    QString frameCaption() const;
    QString zoomText() const;
    PictureView& pictureView() const { return *picture_; }
    FrameStrip& strip() const { return *strip_; }
    Checkerboard checkerboard() const { return checkerboard_; }
    bool isPlaying() const { return playTimer_.isActive(); }
    // The Plug-ins menu's entries, by program name.
    QAction* pluginAction(const QString& program) const;
    // Starts a program; the launcher may be replaced by tests.
    void setLauncher(std::function<QString(const QString&)> launcher) {
        launcher_ = std::move(launcher);
    }

  private:
    void buildMenus();
    void buildEditMenu();
    void updateEditMenu();
    void buildViews();
    void refresh(HostModel::Part part);
    void refreshViews();
    void refreshPicture();
    void refreshBrush();
    void refreshAnimBrush();
    void refreshField();
    void refreshStatus();
    void showFrame(int frame);
    void updateStatusLine();
    void updateZoomText();
    PictureView* currentView() const;
    void setCheckerboard(Checkerboard shade);
    void runFileAction(const std::function<void()>& action);
    void openPicture();
    void savePicture();
    void importBrushFile();
    void exportBrushFile();
    void importAnimBrushFiles();
    void loadSpriteSheet(const QString& path);
    void exportAnimBrushFile();
    void exportForceFieldFile();
    void launch(const QString& program);
    void showHelp();

    HostModel& model_;
    WindowDialogs dialogs_;
    std::unique_ptr<QSettings> settings_;
    QTabWidget* tabs_;
    PictureView* picture_;
    PictureView* field_;
    QLabel* brush_;
    QImage brushImage_;
    QLabel* animFrame_;
    QLabel* animCaption_;
    QPushButton* play_;
    FrameStrip* strip_;
    QProgressDialog* progress_ = nullptr;
    QLabel* statusLine_;
    QLabel* zoomLine_;
    QTimer playTimer_;
    // Changes come in bursts (a program sends a brush frame by frame, four
    // channels each): the views catch up once per burst, not per change.
    QTimer refreshTimer_;
    QElapsedTimer sinceRefresh_;
    unsigned staleParts_ = 0;  // bit 1 << Part
    Checkerboard checkerboard_ = Checkerboard::Light;
    int frame_ = 0;
    QMap<QString, QAction*> pluginActions_;
    QAction* undo_ = nullptr;
    QAction* redo_ = nullptr;
    std::function<QString(const QString&)> launcher_;
};

}  // namespace wex::host
