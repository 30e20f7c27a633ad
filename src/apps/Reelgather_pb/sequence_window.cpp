/*
 * Builds a window with a banner, a file-type choice, a file list, a folder box and Select folder
 * and Load buttons. onLoad chooses Bmp, reopens the remembered folder if it still exists, and
 * lists its files. Choosing a folder updates the list and remembers that folder. Changing the type
 * changes the file pattern. Load collects every listed path in list order and has the host load
 * them as the frames of a new animated brush. The window unloads only when that load finishes
 * without an error.
 */
#include "apps/Reelgather_pb/sequence_window.h"

#include <QDir>
#include <QSettings>

#include "forms/controls.h"
#include "forms/file_list_box.h"
#include "forms/kv_button.h"
#include "forms/picture_box.h"
#include "forms/services.h"
#include "frame/startup.h"
#include "frame/theming.h"
#include "utilities/sequence_loader.h"

namespace wex {
namespace {

const char* const kBannerText =
    "Load a sequence of images to create a new animated brush.  The images must all be the "
    "same dimensions.  All the images visible in this folder will be loaded.";

// Sequences are usually loaded from the same folder again and again, so the
// window starts in the last one chosen.
QSettings rememberedSettings() {
    // Settings are stored as an INI file in user scope under "wexfield" and "Reelgather_pb". Each
    // call builds a fresh object, and QSettings writes pending values when that object is
    // destroyed.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "wexfield", "Reelgather_pb");
}
const char* const kLastFolderKey = "LastFolder";

}  // namespace

SequenceWindow::SequenceWindow(HostObject& host, Services& services)
    : PluginWindow(host, services, WindowBorder::FixedTool, 248, 314,
                   WindowPlacement::OwnerCentre) {
    setCaption("Load brush bmp sequence");
    banner_ = add<PictureBox>();
    banner_->setGeometry(0, 0, 249, 61);
    // The text sits on the banner's own colour, so it is not a themed label.
    bannerText_ = new Label(banner_);
    bannerText_->setCaption(kBannerText);
    bannerText_->setWordWrap(true);
    bannerText_->setTransparent(true);
    bannerText_->setGeometry(8, 4, 233, 53);

    add<Label>("File type", QRect(8, 74, 124, 18), Label::Right);
    type_ = add<ComboBox>();
    type_->addItems({"Targa", "Bmp"});
    type_->setGeometry(138, 70, 101, 22);
    files_ = add<FileListBox>();
    files_->setGeometry(8, 96, 231, 142);
    // Numbered files without leading zeros must load in the order of their numbers.
    files_->setNameOrder(naturalOrder);
    folder_ = add<TextBox>();
    folder_->setGeometry(8, 248, 129, 19);
    select_ = add<kv_button>("Select folder...", QRect(138, 248, 101, 19));
    load_ = add<kv_button>("Load", QRect(156, 286, 83, 19));

    connect(type_, &QComboBox::currentIndexChanged, this, [this] { typeChosen(); });
    connect(select_, &kv_button::Click, this, [this] { selectFolder(); });
    connect(load_, &kv_button::Click, this, [this] { loadSequence(); });
}

void SequenceWindow::onLoad() {
    // Index 1 is "Bmp" in the list built by the constructor.
    type_->setListIndex(1);
    const QString last = rememberedSettings().value(kLastFolderKey).toString();
    // A remembered folder that no longer exists is ignored, and the list keeps its default path.
    if (!last.isEmpty() && QDir(last).exists()) {
        folder_->setText(last);
        files_->setPath(last);
    }
    // This runs after setPath, so the list shows the files of the remembered folder.
    typeChosen();  // lists the folder's files
    PrefsCallback(*this);
}

void SequenceWindow::themeExtras(const InterfacePens& pens) {
    setControlProperty(banner_, "BackColor", pens.trim);
}

void SequenceWindow::typeChosen() {
    // Any type other than "Targa" lists "*.bmp" files.
    files_->setPattern(type_->currentText() == "Targa" ? "*.tga" : "*.bmp");
    files_->Refresh();
}

void SequenceWindow::selectFolder() {
    runGuarded(services(), [&] {
        // Browsing starts from whatever the folder box holds.
        const QString folder = host().Wex_DirectoryBrowse(folder_->text());
        if (folder.isEmpty()) return;  // cancelled: the folder stays as it was
        folder_->setText(folder);
        files_->setPath(folder);
        files_->Refresh();
        rememberedSettings().setValue(kLastFolderKey, folder);
    });
}

void SequenceWindow::loadSequence() {
    QStringList paths;
    // Paths follow the list's natural name order, so "frame2" comes before "frame10".
    for (int i = 0; i < files_->count(); ++i)
        paths << files_->filePath(i);
    if (paths.isEmpty()) {
        services().messageBox(
            QString("There are no %1 files in this folder to load.").arg(type_->currentText()));
        return;
    }
    // The saved pointer is handed to the loader as a callback that puts it back.
    const MousePointer pointer = services().mousePointer();
    services().setMousePointer(MousePointer::Hourglass);
    const auto kind = type_->currentText() == "Targa" ? SequenceKind::Targa : SequenceKind::Bmp;
    const bool loaded = runGuarded(services(), [&] {
        wex::loadSequence(host(), paths, kind, [&] { services().setMousePointer(pointer); });
    });
    if (loaded) unload();
}

bool startReelgather(HostObject& host, Services& services) {
    auto* window = new SequenceWindow(host, services);
    window->setAttribute(Qt::WA_DeleteOnClose);
    handOver(host, *window, "Reelgather", window);
    return true;
}

}  // namespace wex
