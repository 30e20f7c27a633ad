#include "host/window/host_window.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "automation/bus_names.h"
#include "forms/qt_services.h"
#include "host/model/exchange_files.h"
#include "host/server/program_launcher.h"
#include "host/window/host_images.h"

namespace wex::host {
namespace {

const QString kImageFilter = "Pictures (*.png *.bmp *.tga);;All files (*)";
const QString kBrushFilter = "Brushes (*.gbr *.png *.bmp *.tga);;All files (*)";
const QString kBrushExportFilter = "GIMP brush (*.gbr);;PNG picture (*.png)";
const QString kAnimImportFilter =
    "GIMP image pipe (*.gih);;Frames, one picture each (*.png *.bmp *.tga);;"
    "Sprite sheet (*.png *.bmp *.tga)";
const QString kAnimExportFilter =
    "GIMP image pipe (*.gih);;Animated WebP (*.webp);;Numbered pictures (*.png)";
const QString kFieldFilter = "Vector field (*.fga);;Flow map (*.png)";

// The path with the suffix of the chosen filter's first pattern, unless it
// already ends in one of the filter's.
QString withSuffixOf(const QString& path, const QString& filter) {
    static const QRegularExpression patterns(R"(\*\.(\w+))");
    QStringList suffixes;
    for (auto it = patterns.globalMatch(filter); it.hasNext();)
        suffixes << it.next().captured(1);
    if (suffixes.isEmpty() || suffixes.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive))
        return path;
    return path + "." + suffixes.first();
}

// The programs by the captions of their windows, in the order of the menu.
const std::pair<const char*, const char*> kPlugins[] = {
    {"Cadenza_pb", "Brush timeline editor"},
    {"Driftmap_pm", "ForceField"},
    {"Featherly_pb", "Brush transparency"},
    {"Starloom_pb", "Create fx brush"},
    {"Plainout_px", "Raw Saver"},
    {"Gridreel_pb", "Image array to animated brush"},
    {"Reelgather_pb", "Load brush bmp sequence"},
};

QString sizeText(const Plane& p) {
    return QString("%1 × %2").arg(p.xBound()).arg(p.yBound());
}

QLabel* framedLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumSize(140, 140);
    label->setFrameShape(QFrame::StyledPanel);
    return label;
}

}  // namespace

ZoomView::ZoomView(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ZoomView::setImage(const QImage& image) {
    image_ = image;
    updateGeometry();
    if (zoom_ > 0) resize(sizeHint());
    update();
}

void ZoomView::setZoom(double zoom) {
    zoom_ = zoom;
    updateGeometry();
    if (zoom_ > 0) resize(sizeHint());
    update();
}

QSize ZoomView::sizeHint() const {
    if (zoom_ <= 0 || image_.isNull()) return {320, 240};
    return image_.size() * zoom_;
}

void ZoomView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x2b, 0x2b, 0x30));
    if (image_.isNull()) {
        p.setPen(QColor(160, 160, 170));
        p.drawText(rect(), Qt::AlignCenter, "nothing here yet");
        return;
    }
    QSizeF size = image_.size();
    if (zoom_ > 0)
        size *= zoom_;
    else
        size.scale(this->size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2),
                        size);
    p.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ <= 0 || zoom_ < 2);
    p.drawImage(target, image_);
}

void WindowDialogs::showMessage(const QString& text) {
    QMessageBox::information(owner_, "Wexfield", text);
}

QString WindowDialogs::requestSaveFile(const QString& title, const QString& name,
                                       const QString& filter) {
    return QFileDialog::getSaveFileName(owner_, title, name, qtFileFilter(filter));
}

QString WindowDialogs::browseFolder(const QString& folder) {
    const QString chosen = QFileDialog::getExistingDirectory(owner_, "Choose a folder", folder);
    return chosen.isEmpty() ? folder : chosen;
}

HostWindow::HostWindow(HostModel& model, QWidget* parent)
    : QMainWindow(parent), model_(model), dialogs_(this), launcher_(ProgramLauncher::launch) {
    setWindowTitle("Wexfield");
    resize(1100, 720);
    buildViews();
    buildMenus();
    model_.setDialogs(&dialogs_);
    connect(&model_, &HostModel::changed, this, &HostWindow::refresh);
    playTimer_.setInterval(kAnimPlaybackMs);
    connect(&playTimer_, &QTimer::timeout, this, [this] { showFrame(frame_ + 1); });
    for (auto part : {HostModel::Part::Picture, HostModel::Part::Brush, HostModel::Part::AnimBrush,
                      HostModel::Part::ForceField})
        refresh(part);
}

HostWindow::~HostWindow() {
    model_.setDialogs(nullptr);
}

void HostWindow::buildViews() {
    auto* splitter = new QSplitter(this);
    tabs_ = new QTabWidget(splitter);
    auto* pictureScroll = new QScrollArea;
    picture_ = new ZoomView;
    pictureScroll->setWidget(picture_);
    pictureScroll->setWidgetResizable(true);
    pictureScroll->setAlignment(Qt::AlignCenter);
    tabs_->addTab(pictureScroll, "Picture");
    field_ = new ZoomView;
    tabs_->addTab(field_, "Force field");

    auto* side = new QWidget(splitter);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->addWidget(new QLabel("<b>Custom brush</b>"));
    brush_ = framedLabel(side);
    sideLayout->addWidget(brush_);
    sideLayout->addWidget(new QLabel("<b>Animated brush</b>"));
    animFrame_ = framedLabel(side);
    sideLayout->addWidget(animFrame_);
    auto* controls = new QHBoxLayout;
    play_ = new QPushButton("Play");
    play_->setCheckable(true);
    animCaption_ = new QLabel;
    controls->addWidget(play_);
    controls->addWidget(animCaption_, 1);
    sideLayout->addLayout(controls);
    sideLayout->addStretch();
    connect(play_, &QPushButton::toggled, this, [this](bool on) {
        if (on)
            playTimer_.start();
        else
            playTimer_.stop();
        play_->setText(on ? "Pause" : "Play");
    });
    splitter->setStretchFactor(0, 4);
    splitter->setStretchFactor(1, 1);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter, 1);
    strip_ = new QListWidget;
    strip_->setViewMode(QListView::IconMode);
    strip_->setFlow(QListView::LeftToRight);
    strip_->setWrapping(false);
    strip_->setIconSize(QSize(56, 56));
    strip_->setFixedHeight(96);
    strip_->setMovement(QListView::Static);
    layout->addWidget(strip_);
    connect(strip_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && !playTimer_.isActive()) showFrame(row);
    });
    setCentralWidget(central);
    statusLine_ = new QLabel;
    statusBar()->addWidget(statusLine_, 1);
}

void HostWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    file->addAction("&Open picture...", QKeySequence::Open, this, [this] { openPicture(); });
    file->addAction("&Save picture as...", QKeySequence::SaveAs, this, [this] { savePicture(); });
    file->addSeparator();
    file->addAction("Import &brush…", this, [this] { importBrushFile(); });
    file->addAction("Export brush…", this, [this] { exportBrushFile(); });
    file->addSeparator();
    file->addAction("Import &animated brush…", this, [this] { importAnimBrushFiles(); });
    file->addAction("Export animated brush…", this, [this] { exportAnimBrushFile(); });
    file->addSeparator();
    file->addAction("Export &force field…", this, [this] { exportForceFieldFile(); });
    file->addSeparator();
    file->addAction("&Quit", QKeySequence::Quit, qApp, &QApplication::quit);

    buildEditMenu();

    QMenu* view = menuBar()->addMenu("&View");
    view->addAction("Zoom &in", QKeySequence::ZoomIn, this, [this] {
        picture_->setZoom(picture_->zoom() > 0 ? picture_->zoom() * 1.5 : 1.5);
    });
    view->addAction("Zoom &out", QKeySequence::ZoomOut, this, [this] {
        picture_->setZoom(picture_->zoom() > 0 ? picture_->zoom() / 1.5 : 0.5);
    });
    view->addAction("&Actual size", this, [this] { picture_->setZoom(1.0); });
    view->addAction("&Fit to window", this, [this] { picture_->setZoom(0.0); });

    QMenu* plugins = menuBar()->addMenu("&Plug-ins");
    for (const auto& [program, caption] : kPlugins) {
        QAction* a = plugins->addAction(caption, this, [this, p = QString(program)] { launch(p); });
        a->setEnabled(!ProgramLauncher::executable(program).isEmpty());
        pluginActions_.insert(program, a);
    }
    QMenu* help = menuBar()->addMenu("&Help");
    help->addAction("Where things are...", this, [this] { showHelp(); });
}

// Undo and Redo name the step they take, whoever made it.
void HostWindow::buildEditMenu() {
    QMenu* edit = menuBar()->addMenu("&Edit");
    undo_ = edit->addAction("&Undo", QKeySequence::Undo, this, [this] { model_.undo(); });
    redo_ = edit->addAction("&Redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), this,
                            [this] { model_.redo(); });
    connect(&model_, &HostModel::historyChanged, this, &HostWindow::updateEditMenu);
    connect(&model_, &HostModel::notice, this,
            [this](const QString& text) { statusBar()->showMessage(text, 15000); });
    updateEditMenu();
}

void HostWindow::updateEditMenu() {
    const QStringList undo = model_.undoNames(), redo = model_.redoNames();
    undo_->setEnabled(!undo.isEmpty());
    undo_->setText(undo.isEmpty() ? "&Undo" : "&Undo " + undo.first());
    redo_->setEnabled(!redo.isEmpty());
    redo_->setText(redo.isEmpty() ? "&Redo" : "&Redo " + redo.first());
}

void HostWindow::refresh(HostModel::Part part) {
    switch (part) {
        case HostModel::Part::Picture:
            refreshPicture();
            refreshField();  // a new picture drops the field
            break;
        case HostModel::Part::Brush:
            refreshBrush();
            break;
        case HostModel::Part::AnimBrush:
            refreshAnimBrush();
            break;
        case HostModel::Part::ForceField:
            refreshField();
            break;
        case HostModel::Part::Status:
            refreshStatus();
            break;
    }
    updateStatusLine();
}

void HostWindow::refreshPicture() {
    picture_->setImage(planesToImage(model_.picture()));
}

void HostWindow::refreshBrush() {
    const QImage img = planesToImage(model_.brush());
    brushImage_ = img.isNull() ? QImage() : overCheckerboard(img);
    brush_->setPixmap(
        brushImage_.isNull()
            ? QPixmap()
            : QPixmap::fromImage(brushImage_.scaled(
                  brush_->size() - QSize(8, 8), Qt::KeepAspectRatio,
                  brushImage_.width() < 64 ? Qt::FastTransformation : Qt::SmoothTransformation)));
    if (brushImage_.isNull()) brush_->setText("no brush");
}

void HostWindow::refreshAnimBrush() {
    strip_->clear();
    const FrameStackSet& anim = model_.animBrush();
    if (model_.hasAnimBrush())
        for (int f = 0; f < anim.r.frames(); ++f) {
            const QImage thumb = overCheckerboard(frameToImage(anim, f));
            strip_->addItem(new QListWidgetItem(
                QIcon(QPixmap::fromImage(thumb.scaled(56, 56, Qt::KeepAspectRatio))),
                QString::number(f)));
        }
    play_->setEnabled(model_.hasAnimBrush());
    if (!model_.hasAnimBrush()) play_->setChecked(false);
    showFrame(model_.hasAnimBrush() ? std::min(frame_, anim.r.frames() - 1) : 0);
}

void HostWindow::showFrame(int frame) {
    const FrameStackSet& anim = model_.animBrush();
    if (!model_.hasAnimBrush()) {
        animFrame_->setText("no animated brush");
        animCaption_->clear();
        return;
    }
    frame_ = frame % anim.r.frames();
    const QImage img = overCheckerboard(frameToImage(anim, frame_));
    animFrame_->setPixmap(QPixmap::fromImage(
        img.scaled(animFrame_->size() - QSize(8, 8), Qt::KeepAspectRatio,
                   img.width() < 64 ? Qt::FastTransformation : Qt::SmoothTransformation)));
    animCaption_->setText(QString("frame %1 of %2").arg(frame_ + 1).arg(anim.r.frames()));
}

void HostWindow::refreshField() {
    field_->setImage(model_.forceFieldCreated()
                         ? forceFieldImage(model_.forceFieldX(), model_.forceFieldY())
                         : QImage());
}

void HostWindow::refreshStatus() {
    const StatusWindow& s = model_.status();
    if (!s.open) {
        if (progress_) progress_->hide();
        return;
    }
    if (!progress_) {
        progress_ = new QProgressDialog(this);
        progress_->setCancelButton(nullptr);
        progress_->setRange(0, 1000);
        progress_->setMinimumDuration(0);
        progress_->setAutoClose(false);
        progress_->setAutoReset(false);
    }
    progress_->setWindowTitle(s.caption);
    progress_->setLabelText(s.caption);
    progress_->setValue(static_cast<int>(s.percent * 10));
    progress_->show();
}

void HostWindow::updateStatusLine() {
    QStringList parts;
    parts << (model_.picture().r.empty() ? "no picture"
                                         : "picture " + sizeText(model_.picture().r));
    parts << (model_.hasBrush() ? QString("brush %1 (%2, steps %3)")
                                      .arg(sizeText(model_.brush().r), model_.Wex_GetBrushMode())
                                      .arg(model_.Wex_GetBrushSteps())
                                : QString("no brush"));
    parts << (model_.hasAnimBrush() ? QString("animated brush: %1 frames of %2")
                                          .arg(model_.animBrush().r.frames())
                                          .arg(sizeText(model_.animBrush().r.framePlane(0)))
                                    : QString("no animated brush"));
    const ForceFieldSettings ff = model_.forceFieldSettings();
    parts << (model_.forceFieldCreated()
                  ? QString("force field (power %1, drag %2)").arg(ff.power).arg(ff.drag)
                  : QString("no force field"));
    statusLine_->setText(parts.join("   ·   "));
}

void HostWindow::runFileAction(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        QMessageBox::warning(this, "Wexfield", QString::fromUtf8(e.what()));
    }
}

void HostWindow::openPicture() {
    const QString path = QFileDialog::getOpenFileName(this, "Open picture", {}, kImageFilter);
    if (!path.isEmpty()) runFileAction([&] { model_.loadPicture(path); });
}

void HostWindow::savePicture() {
    const QString path = QFileDialog::getSaveFileName(this, "Save picture", {}, kImageFilter);
    if (!path.isEmpty()) runFileAction([&] { model_.savePicture(path); });
}

void HostWindow::importBrushFile() {
    const QString path = QFileDialog::getOpenFileName(this, "Import brush", {}, kBrushFilter);
    if (!path.isEmpty()) runFileAction([&] { importBrush(model_, path); });
}

void HostWindow::exportBrushFile() {
    QString filter;
    const QString path =
        QFileDialog::getSaveFileName(this, "Export brush", {}, kBrushExportFilter, &filter);
    if (!path.isEmpty()) runFileAction([&] { exportBrush(model_, withSuffixOf(path, filter)); });
}

void HostWindow::importAnimBrushFiles() {
    QString filter;
    QStringList paths = QFileDialog::getOpenFileNames(this, "Import animated brush", {},
                                                      kAnimImportFilter, &filter);
    if (paths.isEmpty()) return;
    if (filter.startsWith("Sprite sheet")) {
        loadSpriteSheet(paths.first());
    } else if (filter.startsWith("Frames")) {
        paths.sort();
        runFileAction([&] { model_.loadAnimBrush(paths); });
    } else {
        runFileAction([&] {
            const QString note = importAnimBrush(model_, paths.first());
            if (!note.isEmpty()) statusBar()->showMessage(note);
        });
    }
}

void HostWindow::loadSpriteSheet(const QString& path) {
    bool ok = false;
    const int across =
        QInputDialog::getInt(this, "Sprite sheet", "Images across:", 4, 1, 4096, 1, &ok);
    if (!ok) return;
    const int down = QInputDialog::getInt(this, "Sprite sheet", "Images down:", 4, 1, 4096, 1, &ok);
    if (!ok) return;
    const int count = QInputDialog::getInt(this, "Sprite sheet", "Images to take:", across * down,
                                           1, across * down, 1, &ok);
    if (!ok) return;
    runFileAction([&] { model_.loadSpriteSheet(path, across, down, count); });
}

void HostWindow::exportAnimBrushFile() {
    QString filter;
    QString path =
        QFileDialog::getSaveFileName(this, "Export animated brush", {}, kAnimExportFilter, &filter);
    if (path.isEmpty()) return;
    path = withSuffixOf(path, filter);
    // Numbered pictures take the chosen name with the frame number before the suffix.
    const bool numbered = filter.startsWith("Numbered");
    if (numbered) {
        const QFileInfo chosen(path);
        path = chosen.dir().filePath(chosen.completeBaseName() + "_%03d." + chosen.suffix());
    }
    runFileAction([&] {
        const int n = exportAnimBrush(model_, path);
        statusBar()->showMessage(numbered ? QString("%1 frames written").arg(n) : path + " written",
                                 5000);
    });
}

void HostWindow::exportForceFieldFile() {
    QString filter;
    const QString chosen =
        QFileDialog::getSaveFileName(this, "Export force field", {}, kFieldFilter, &filter);
    if (chosen.isEmpty()) return;
    const QString path = withSuffixOf(chosen, filter);
    if (QFileInfo(path).suffix().toLower() != "fga") {
        runFileAction([&] { exportForceField(model_, path); });
        return;
    }
    bool ok = false;
    const QString bounds = QInputDialog::getText(
        this, "Export force field", "Bounds (min x, y, z and max x, y, z):", QLineEdit::Normal,
        fieldBoundsText(defaultFieldBounds(model_)), &ok);
    if (ok) runFileAction([&] { exportForceField(model_, path, readFieldBounds(bounds)); });
}

void HostWindow::launch(const QString& program) {
    const QString failure = launcher_(program);
    if (!failure.isEmpty()) QMessageBox::warning(this, "Wexfield", "Cannot start: " + failure);
}

void HostWindow::showHelp() {
    QMessageBox::information(
        this, "Where things are",
        QString("The plug-ins run in %1.\nTemporary files: %2\n\nThis host serves %3 on the "
                "session bus: %4 for the plug-ins and %5 for scripts (see docs/dbus.md).")
            .arg(ProgramLauncher::dataFolder(), model_.Wex_GetTempDir(), bus::kHostService,
                 bus::kHostPath, bus::kControlPath));
}

const QImage& HostWindow::pictureShown() const {
    return picture_->image();
}
const QImage& HostWindow::brushShown() const {
    return brushImage_;
}
const QImage& HostWindow::fieldShown() const {
    return field_->image();
}
int HostWindow::stripCount() const {
    return strip_->count();
}
QString HostWindow::statusText() const {
    return statusLine_->text();
}
QAction* HostWindow::pluginAction(const QString& program) const {
    return pluginActions_.value(program);
}

}  // namespace wex::host
