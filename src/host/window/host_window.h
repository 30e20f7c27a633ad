// The stand-in host's window: what the host holds, and the programs' menu.
#pragma once

#include <QMainWindow>
#include <QTimer>

#include "host/model/host_dialogs.h"
#include "host/model/host_model.h"

class QLabel;
class QListWidget;
class QProgressDialog;
class QPushButton;
class QScrollArea;
class QTabWidget;

namespace wex::host {

// A picture that fits its area, or is shown at a chosen zoom.
class ZoomView : public QWidget {
    Q_OBJECT
  public:
    explicit ZoomView(QWidget* parent = nullptr);
    void setImage(const QImage& image);
    const QImage& image() const { return image_; }
    // 0 fits the picture to the area.
    void setZoom(double zoom);
    double zoom() const { return zoom_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    QSize sizeHint() const override;

  private:
    QImage image_;
    double zoom_ = 0.0;
};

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
    void refreshPicture();
    void refreshBrush();
    void refreshAnimBrush();
    void refreshField();
    void refreshStatus();
    void showFrame(int frame);
    void updateStatusLine();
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
    QTabWidget* tabs_;
    ZoomView* picture_;
    ZoomView* field_;
    QLabel* brush_;
    QImage brushImage_;
    QLabel* animFrame_;
    QLabel* animCaption_;
    QPushButton* play_;
    QListWidget* strip_;
    QProgressDialog* progress_ = nullptr;
    QLabel* statusLine_;
    QTimer playTimer_;
    int frame_ = 0;
    QMap<QString, QAction*> pluginActions_;
    QAction* undo_ = nullptr;
    QAction* redo_ = nullptr;
    std::function<QString(const QString&)> launcher_;
};

}  // namespace wex::host
