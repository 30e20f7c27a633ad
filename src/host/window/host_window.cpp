/*
 * Builds and runs the host's main window over a HostModel: a picture tab and a force-field tab, a
 * side panel with the custom brush and a playable animated brush, a frame strip below, and a
 * status line. The model's changed signal reaches refresh(), which marks parts stale and lets a
 * single-shot timer redraw them in refreshViews at a limited rate. Status changes instead update
 * the progress dialog at once. Menu actions pass chosen paths to the model or the exchange-file
 * functions inside runFileAction, which turns exceptions into warnings. WindowDialogs serves the
 * model's own dialog requests over this window between the constructor and the destructor.
 */
#include "host/window/host_window.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "automation/bus_names.h"
#include "forms/qt_services.h"
#include "host/model/exchange_files.h"
#include "host/server/program_launcher.h"
#include "host/window/frame_strip.h"
#include "host/window/host_images.h"
#include "host/window/picture_view.h"

namespace wex::host {
namespace {

// Where a choice depends on the filter, the text before a filter's parenthesis is what the
// handlers match with startsWith.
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
    // Collects every *.suffix in the filter text. With "GIMP brush (*.gbr)", "tip" becomes
    // "tip.gbr", "tip.GBR" stays as it is, and "tip.png" becomes "tip.png.gbr". An empty filter
    // leaves the path unchanged.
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

// Width × height of a plane, as "640 × 480".
QString sizeText(const Plane& p) {
    return QString("%1 × %2").arg(p.xBound()).arg(p.yBound());
}

// How long the views wait for more changes before they show them, and how far
// apart they show the changes of a burst: a brush loaded frame by frame
// changes hundreds of times a second, and each showing redraws the visible
// thumbnails of the strip.
constexpr int kRefreshDelayMs = 40;
constexpr qint64 kBurstGapMs = 250;
// Holds the checkerboard choice as a bool, read in the constructor and written by setCheckerboard.
const char* const kDarkCheckerboardKey = "View/DarkCheckerboard";

// A centred, framed label of at least 140 × 140 for a brush preview; previews are fitted to its
// size less 8 pixels.
QLabel* framedLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumSize(140, 140);
    label->setFrameShape(QFrame::StyledPanel);
    return label;
}

}  // namespace

void WindowDialogs::showMessage(const QString& text) {
    QMessageBox::information(owner_, "Wexfield", text);
}

QString WindowDialogs::requestSaveFile(const QString& title, const QString& name,
                                       const QString& filter) {
    return QFileDialog::getSaveFileName(owner_, title, name, qtFileFilter(filter));
}

QString WindowDialogs::browseFolder(const QString& folder) {
    // A cancelled dialog keeps the folder that was offered.
    const QString chosen = QFileDialog::getExistingDirectory(owner_, "Choose a folder", folder);
    return chosen.isEmpty() ? folder : chosen;
}

// launcher_ starts ProgramLauncher::launch, and every Plug-ins menu action goes through it.
HostWindow::HostWindow(HostModel& model, QWidget* parent)
    : QMainWindow(parent),
      model_(model),
      dialogs_(this),
      settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "wexfield",
                                            "wexfield-host")),
      launcher_(ProgramLauncher::launch) {
    setWindowTitle("Wexfield");
    resize(1100, 720);
    // The checkerboard choice survives restarts through the settings file; a missing key means
    // light.
    checkerboard_ = settings_->value(kDarkCheckerboardKey, false).toBool() ? Checkerboard::Dark
                                                                           : Checkerboard::Light;
    // The widgets must exist first: the menus' actions, updateEditMenu and the refreshViews call
    // below all reach into them.
    buildViews();
    buildMenus();
    // From here the model's requests for messages and file choices open dialogs over this window,
    // until the destructor takes them back.
    model_.setDialogs(&dialogs_);
    connect(&model_, &HostModel::changed, this, &HostWindow::refresh);
    playTimer_.setInterval(kAnimPlaybackMs);
    // Playback asks for the next frame; showFrame wraps past the last one to the first.
    connect(&playTimer_, &QTimer::timeout, this, [this] { showFrame(frame_ + 1); });
    refreshTimer_.setSingleShot(true);
    connect(&refreshTimer_, &QTimer::timeout, this, &HostWindow::refreshViews);
    // All four parts start stale, so the refreshViews call below draws everything once; Status is
    // left to refresh().
    for (auto part : {HostModel::Part::Picture, HostModel::Part::Brush, HostModel::Part::AnimBrush,
                      HostModel::Part::ForceField})
        staleParts_ |= 1u << static_cast<unsigned>(part);
    refreshViews();
    updateZoomText();
}

HostWindow::~HostWindow() {
    // The model must not keep a pointer to dialogs_, which is destroyed with the window.
    model_.setDialogs(nullptr);
}

void HostWindow::buildViews() {
    auto* splitter = new QSplitter(this);
    tabs_ = new QTabWidget(splitter);
    picture_ = new PictureView;
    tabs_->addTab(picture_, "Picture");
    field_ = new PictureView;
    tabs_->addTab(field_, "Force field");
    for (PictureView* view : {picture_, field_})
        connect(view, &PictureView::zoomChanged, this, &HostWindow::updateZoomText);
    connect(tabs_, &QTabWidget::currentChanged, this, &HostWindow::updateZoomText);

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
    // Checking the button starts playback and unchecking stops it, whether the user does it or
    // refreshAnimBrush does when the brush goes away.
    connect(play_, &QPushButton::toggled, this, [this](bool on) {
        if (on)
            playTimer_.start();
        else
            playTimer_.stop();
        play_->setText(on ? "Pause" : "Play");
    });
    // The viewer tabs take four parts of the width to the side panel's one.
    splitter->setStretchFactor(0, 4);
    splitter->setStretchFactor(1, 1);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter, 1);
    strip_ = new FrameStrip;
    layout->addWidget(strip_);
    // A frame picked in the strip shows only while playback is stopped; during playback the timer
    // sets the frame.
    connect(strip_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && !playTimer_.isActive()) showFrame(current.row());
            });
    setCentralWidget(central);
    statusLine_ = new QLabel;
    statusBar()->addWidget(statusLine_, 1);
    zoomLine_ = new QLabel;
    statusBar()->addPermanentWidget(zoomLine_);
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
    // Quits the application directly through qApp.
    file->addAction("&Quit", QKeySequence::Quit, qApp, &QApplication::quit);

    buildEditMenu();

    QMenu* view = menuBar()->addMenu("&View");
    view->addAction("Zoom &in", QKeySequence::ZoomIn, this, [this] { currentView()->zoomIn(); });
    view->addAction("Zoom &out", QKeySequence::ZoomOut, this, [this] { currentView()->zoomOut(); });
    view->addAction("&Fit", QKeySequence(Qt::CTRL | Qt::Key_0), this,
                    [this] { currentView()->fit(); });
    view->addAction("&100 %", QKeySequence(Qt::CTRL | Qt::Key_1), this,
                    [this] { currentView()->setZoom(1.0); });
    view->addSeparator();
    QAction* dark = view->addAction("&Dark checkerboard");
    dark->setCheckable(true);
    dark->setChecked(checkerboard_ == Checkerboard::Dark);
    dark->setToolTip("Show brushes over dark squares, where light brushes stand out");
    connect(dark, &QAction::toggled, this,
            [this](bool on) { setCheckerboard(on ? Checkerboard::Dark : Checkerboard::Light); });

    QMenu* plugins = menuBar()->addMenu("&Plug-ins");
    for (const auto& [program, caption] : kPlugins) {
        // Each action captures its program name as a QString and starts it through launch().
        QAction* a = plugins->addAction(caption, this, [this, p = QString(program)] { launch(p); });
        // The action is disabled when no executable is found as the menu is built; the check is
        // not repeated later.
        a->setEnabled(!ProgramLauncher::executable(program).isEmpty());
        pluginActions_.insert(program, a);
    }
    QMenu* help = menuBar()->addMenu("&Help");
    help->addAction("Where things are...", this, [this] { showHelp(); });
}

// Undo and Redo name the step they take, whoever made it.
void HostWindow::buildEditMenu() {
    QMenu* edit = menuBar()->addMenu("&Edit");
    // The menu texts and enabled states come from updateEditMenu, called once here and again on
    // every historyChanged.
    undo_ = edit->addAction("&Undo", QKeySequence::Undo, this, [this] { model_.undo(); });
    redo_ = edit->addAction("&Redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), this,
                            [this] { model_.redo(); });
    connect(&model_, &HostModel::historyChanged, this, &HostWindow::updateEditMenu);
    // Model notices stay in the status bar for 15 seconds.
    connect(&model_, &HostModel::notice, this,
            [this](const QString& text) { statusBar()->showMessage(text, 15000); });
    updateEditMenu();
}

void HostWindow::updateEditMenu() {
    const QStringList undo = model_.undoNames(), redo = model_.redoNames();
    undo_->setEnabled(!undo.isEmpty());
    // The lists come next-first, so first() is the step the action would take, as in "&Undo brush
    // from Create fx brush".
    undo_->setText(undo.isEmpty() ? "&Undo" : "&Undo " + undo.first());
    redo_->setEnabled(!redo.isEmpty());
    redo_->setText(redo.isEmpty() ? "&Redo" : "&Redo " + redo.first());
}

// Collects changes and shows them later. Each Part sets its bit in staleParts_, and the first
// change after a refresh starts the single-shot timer; later changes only add bits until
// refreshViews runs.
void HostWindow::refresh(HostModel::Part part) {
    // The progress window is cheap and must keep pace with the calls.
    if (part == HostModel::Part::Status) {
        refreshStatus();
        return;
    }
    staleParts_ |= 1u << static_cast<unsigned>(part);
    if (refreshTimer_.isActive()) return;
    // With no refresh yet, the gap counts as fully elapsed. The wait is 250 ms less the time since
    // the last refresh, but at least 40 ms. 100 ms after a refresh the views wait 150 ms; 300 ms
    // after it they wait 40 ms. A burst therefore shows at most about four times a second.
    const qint64 since = sinceRefresh_.isValid() ? sinceRefresh_.elapsed() : kBurstGapMs;
    refreshTimer_.start(std::max<qint64>(kRefreshDelayMs, kBurstGapMs - since));
}

void HostWindow::refreshViews() {
    auto stale = [this](HostModel::Part part) {
        return (staleParts_ & (1u << static_cast<unsigned>(part))) != 0;
    };
    // Parts not marked keep their old pictures.
    if (stale(HostModel::Part::Picture)) refreshPicture();
    // A new picture drops the field.
    if (stale(HostModel::Part::Picture) || stale(HostModel::Part::ForceField)) refreshField();
    if (stale(HostModel::Part::Brush)) refreshBrush();
    if (stale(HostModel::Part::AnimBrush)) refreshAnimBrush();
    // All bits are cleared together after the redraws, and sinceRefresh_ restarts so the next
    // burst is spaced from now.
    staleParts_ = 0;
    updateStatusLine();
    sinceRefresh_.start();
}

void HostWindow::refreshPicture() {
    picture_->setImage(planesToImage(model_.picture()));
}

void HostWindow::refreshBrush() {
    const QImage img = planesToImage(model_.brush());
    // brushImage_ keeps the brush at full size over the checkerboard, whatever the label's size;
    // the label gets a copy fitted to its size less 8 pixels.
    brushImage_ = img.isNull() ? QImage() : overCheckerboard(img, checkerboard_);
    if (img.isNull())
        brush_->setText("no brush");
    else
        brush_->setPixmap(QPixmap::fromImage(
            fittedOverCheckerboard(img, brush_->size() - QSize(8, 8), checkerboard_)));
}

void HostWindow::refreshAnimBrush() {
    const FrameStackSet& anim = model_.animBrush();
    // The strip gets no frames when there is no animated brush. show() always drops its
    // thumbnails, so a changed brush has them redrawn.
    strip_->frames().show(model_.hasAnimBrush() ? &anim : nullptr, checkerboard_);
    play_->setEnabled(model_.hasAnimBrush());
    // Unchecking the button also stops the play timer through its toggled handler.
    if (!model_.hasAnimBrush()) play_->setChecked(false);
    // The shown frame is kept where possible: frame_ 9 on a brush now 4 frames long becomes 3.
    showFrame(model_.hasAnimBrush() ? std::min(frame_, anim.r.frames() - 1) : 0);
}

void HostWindow::showFrame(int frame) {
    const FrameStackSet& anim = model_.animBrush();
    if (!model_.hasAnimBrush()) {
        animFrame_->setText("no animated brush");
        animCaption_->clear();
        return;
    }
    // The remainder wraps playback: index 12 on a 12-frame brush becomes 0. The caption counts
    // from 1.
    frame_ = frame % anim.r.frames();
    animFrame_->setPixmap(QPixmap::fromImage(fittedOverCheckerboard(
        frameToImage(anim, frame_), animFrame_->size() - QSize(8, 8), checkerboard_)));
    animCaption_->setText(QString("frame %1 of %2").arg(frame_ + 1).arg(anim.r.frames()));
}

void HostWindow::refreshField() {
    field_->setImage(model_.forceFieldCreated()
                         ? forceFieldImage(model_.forceFieldX(), model_.forceFieldY())
                         : QImage());
}

void HostWindow::refreshStatus() {
    const StatusWindow& s = model_.status();
    // The dialog follows s.open alone and is hidden, not destroyed, when the status window closes.
    if (!s.open) {
        if (progress_) progress_->hide();
        return;
    }
    // Created on the first open status, then reused.
    if (!progress_) {
        progress_ = new QProgressDialog(this);
        progress_->setCancelButton(nullptr);
        // A range of 0..1000 keeps tenths of a percent: 42.5 % sets the bar to 425.
        progress_->setRange(0, 1000);
        progress_->setMinimumDuration(0);
        // Without auto close and auto reset, reaching the maximum neither hides nor rewinds the
        // dialog; closing is left to s.open.
        progress_->setAutoClose(false);
        progress_->setAutoReset(false);
        // A program's window is in front while it works: the progress of its
        // work must not open behind it, window manager or not.
        progress_->setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    // A program reports once per frame: only the bar moves then.
    if (progress_->labelText() != s.caption) {
        progress_->setWindowTitle(s.caption);
        progress_->setLabelText(s.caption);
    }
    progress_->setValue(static_cast<int>(s.percent * 10));
    // Raised only when it is first shown, so later updates do not pull it forward again.
    if (!progress_->isVisible()) {
        progress_->show();
        progress_->raise();
    }
}

void HostWindow::updateStatusLine() {
    QStringList parts;
    // Each part of the model adds one text, and the texts are joined with dots, as in "picture 640
    // × 480   ·   no brush   ·   …".
    parts << (model_.picture().r.empty() ? "no picture"
                                         : "picture " + sizeText(model_.picture().r));
    parts << (model_.hasBrush() ? QString("brush %1 (%2, steps %3)")
                                      .arg(sizeText(model_.brush().r), model_.Wex_GetBrushMode())
                                      .arg(model_.Wex_GetBrushSteps())
                                : QString("no brush"));
    // The animated brush's size is read from its first frame's plane.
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

void HostWindow::updateZoomText() {
    zoomLine_->setText("zoom " + currentView()->zoomText());
}

PictureView* HostWindow::currentView() const {
    // Any tab other than the force field counts as the picture view.
    return tabs_->currentWidget() == field_ ? field_ : picture_;
}

void HostWindow::setCheckerboard(Checkerboard shade) {
    // Choosing the current shade again writes nothing and redraws nothing.
    if (shade == checkerboard_) return;
    checkerboard_ = shade;
    settings_->setValue(kDarkCheckerboardKey, shade == Checkerboard::Dark);
    // Only the brush preview and the animated brush with its strip are redrawn.
    refreshBrush();
    refreshAnimBrush();
}

// Failures of file actions become a warning box instead of leaving the menu handler; exceptions
// not derived from std::exception are not caught.
void HostWindow::runFileAction(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        QMessageBox::warning(this, "Wexfield", QString::fromUtf8(e.what()));
    }
}

void HostWindow::openPicture() {
    const QString path = QFileDialog::getOpenFileName(this, "Open picture", {}, kImageFilter);
    // An empty path means the dialog was cancelled.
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
    // The selected filter is read back from the dialog so a name without a matching suffix gets
    // the chosen format's suffix.
    if (!path.isEmpty()) runFileAction([&] { exportBrush(model_, withSuffixOf(path, filter)); });
}

void HostWindow::importAnimBrushFiles() {
    QString filter;
    QStringList paths = QFileDialog::getOpenFileNames(this, "Import animated brush", {},
                                                      kAnimImportFilter, &filter);
    if (paths.isEmpty()) return;
    // The chosen filter, not the file suffix, decides how the files are read; a sprite sheet uses
    // only the first file chosen.
    if (filter.startsWith("Sprite sheet")) {
        loadSpriteSheet(paths.first());
    } else if (filter.startsWith("Frames")) {
        // Frames are loaded in name order, so names must sort as the frames run, as f01, f02, f10
        // do.
        paths.sort();
        runFileAction([&] { model_.loadAnimBrush(paths); });
    } else {
        runFileAction([&] {
            // A note from the import stays in the status bar until something replaces it.
            const QString note = importAnimBrush(model_, paths.first());
            if (!note.isEmpty()) statusBar()->showMessage(note);
        });
    }
}

void HostWindow::loadSpriteSheet(const QString& path) {
    bool ok = false;
    // A cancel at any of the three questions abandons the import.
    const int across =
        QInputDialog::getInt(this, "Sprite sheet", "Images across:", 4, 1, 4096, 1, &ok);
    if (!ok) return;
    const int down = QInputDialog::getInt(this, "Sprite sheet", "Images down:", 4, 1, 4096, 1, &ok);
    if (!ok) return;
    // At most every cell of the grid can be taken: 4 across and 4 down allow 1 to 16 images, 16 by
    // default.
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
        // "walk.png" becomes "walk_%03d.png", a three-digit frame-number field before the suffix.
        path = chosen.dir().filePath(chosen.completeBaseName() + "_%03d." + chosen.suffix());
    }
    runFileAction([&] {
        const int n = exportAnimBrush(model_, path);
        // Numbered export reports the frame count exportAnimBrush returns; the other formats
        // report the path.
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
    // Only the .fga vector field asks for bounds; any other suffix exports at once.
    if (QFileInfo(path).suffix().toLower() != "fga") {
        runFileAction([&] { exportForceField(model_, path); });
        return;
    }
    bool ok = false;
    // The question starts from the default bounds for the model's field, as text. A cancel exports
    // nothing, and any std::exception from readFieldBounds ends in the warning box.
    const QString bounds = QInputDialog::getText(
        this, "Export force field", "Bounds (min x, y, z and max x, y, z):", QLineEdit::Normal,
        fieldBoundsText(defaultFieldBounds(model_)), &ok);
    if (ok) runFileAction([&] { exportForceField(model_, path, readFieldBounds(bounds)); });
}

void HostWindow::launch(const QString& program) {
    // launcher_ gives an empty string on success, otherwise the reason that is shown.
    const QString failure = launcher_(program);
    if (!failure.isEmpty()) QMessageBox::warning(this, "Wexfield", "Cannot start: " + failure);
}

void HostWindow::showHelp() {
    // Naming the folder through ProgramLauncher::dataFolder also creates it and seeds its samples.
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
// The full-size brush over the checkerboard, not the fitted pixmap in the label.
const QImage& HostWindow::brushShown() const {
    return brushImage_;
}
const QImage& HostWindow::fieldShown() const {
    return field_->image();
}
// The rows the strip model announces, which is its count at the last show().
int HostWindow::stripCount() const {
    return strip_->frames().rowCount();
}
QString HostWindow::statusText() const {
    return statusLine_->text();
}
QString HostWindow::frameCaption() const {
    return animCaption_->text();
}
QString HostWindow::zoomText() const {
    return zoomLine_->text();
}
QAction* HostWindow::pluginAction(const QString& program) const {
    // Null for a name that is not in the Plug-ins menu.
    return pluginActions_.value(program);
}

}  // namespace wex::host
