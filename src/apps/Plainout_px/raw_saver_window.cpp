/*
 * Builds a fixed window with two groups of option buttons, one for channel layout and one for byte
 * order. It also holds a picture-size label, Save and Cancel buttons, and a 100 ms one-shot timer.
 * onLoad fills the size label and arms the timer, which repaints every control once when it fires.
 * Save asks the host for a path and fetches the four picture planes. It encodes them with the
 * chosen layout and order and replaces the file's content. The window unloads after a successful
 * write or a cancelled dialog.
 */
#include "apps/Plainout_px/raw_saver_window.h"

#include <QFileInfo>
#include <QStandardPaths>

#include "forms/controls.h"
#include "forms/kv_button.h"
#include "forms/picture_box.h"
#include "forms/services.h"
#include "forms/timer.h"
#include "frame/startup.h"
#include "frame/theming.h"
#include "utilities/safe_file.h"

namespace wex {
namespace {

// Adds an option button inside `group`, 140 by 17 pixels, at x, y.
OptionButton* addOption(Form& form, PictureBox* group, const char* caption, int x, int y) {
    auto* option = form.addTo<OptionButton>(group);
    option->setCaption(caption);
    option->setGeometry(x, y, 140, 17);
    return option;
}

// The save dialog starts in the per-user folder the programs share (the
// host starts them there), not in whatever folder the host was started from.
QString suggestedFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           "/wexfield/picture.raw";
}

}  // namespace

// Only the file-name part is tested, so a dot in a folder name does not count: "pics.old/out"
// becomes "pics.old/out.raw", while "out.bin" and "out." are kept as they are.
QString rawFilePath(const QString& chosen) {
    return QFileInfo(chosen).fileName().contains('.') ? chosen : chosen + ".raw";
}

RawSaverWindow::RawSaverWindow(HostObject& host, Services& services)
    : PluginWindow(host, services, WindowBorder::FixedTool, 195, 193,
                   WindowPlacement::OwnerCentre) {
    setCaption("Raw Saver");
    channelGroup_ = add<PictureBox>();
    channelGroup_->setGeometry(4, 8, 187, 79);
    rgb_ = addOption(*this, channelGroup_, "RGB", 44, 12);
    rgba_ = addOption(*this, channelGroup_, "RGBA", 44, 30);
    argb_ = addOption(*this, channelGroup_, "ARGB", 44, 48);
    orderGroup_ = add<PictureBox>();
    orderGroup_->setGeometry(4, 90, 187, 63);
    little_ = addOption(*this, orderGroup_, "Little endian (Intel)", 44, 10);
    big_ = addOption(*this, orderGroup_, "Big endian (Motorola)", 44, 28);
    // The window opens with RGB and little endian chosen.
    rgb_->setValue(true);
    little_->setValue(true);
    size_ = add<Label>(QString(), QRect(4, 153, 187, 14), Label::Centre);
    save_ = add<kv_button>("Save...", QRect(4, 168, 67, 21));
    cancel_ = add<kv_button>("Cancel", QRect(124, 168, 67, 21));
    timer_ = new OneShotTimer(this);
    timer_->setInterval(100);
    addControl(timer_);

    connect(save_, &kv_button::Click, this, [this] { save(); });
    connect(cancel_, &kv_button::Click, this, [this] { unload(); });
    connect(timer_, &OneShotTimer::Timer, this, [this] { refreshControls(); });
}

RawChannels RawSaverWindow::channels() const {
    // ARGB is tested first, then RGBA; when neither is checked the result is RGB.
    if (argb_->isChecked()) return RawChannels::ARGB;
    return rgba_->isChecked() ? RawChannels::RGBA : RawChannels::RGB;
}

RawByteOrder RawSaverWindow::byteOrder() const {
    return big_->isChecked() ? RawByteOrder::Big : RawByteOrder::Little;
}

void RawSaverWindow::onLoad() {
    PrefsCallback(*this);
    // If the host calls fail, the size label stays empty and the error goes through runGuarded.
    runGuarded(services(), [this] {
        size_->setCaption(QString("Picture: %1 x %2 pixels")
                              .arg(host().Wex_BufferWidth())
                              .arg(host().Wex_BufferHeight()));
    });
    // The timer fires once, after 100 ms, and calls refreshControls.
    timer_->setEnabled(true);
}

// Gives both group boxes and all five option buttons the theme's background colour.
void RawSaverWindow::themeExtras(const InterfacePens& pens) {
    for (QObject* c : std::initializer_list<QObject*>{channelGroup_, orderGroup_, little_, big_,
                                                      rgb_, rgba_, argb_})
        setControlProperty(c, "BackColor", pens.background);
}

void RawSaverWindow::save() {
    // A failed write keeps the window open so the user can pick another path.
    bool done = false;
    // The picture size is read before the file dialog opens. An exception anywhere in the lambda
    // leaves done false, so the window stays open.
    runGuarded(services(), [&] {
        const int32_t height = host().Wex_BufferHeight();
        const int32_t width = host().Wex_BufferWidth();
        const QString chosen = host().Wex_RequestFile_save("Save a Raw file", suggestedFile(),
                                                           "raw(*.raw)|*.raw|All files(*.*)|*.*");
        // An empty path means the dialog was cancelled, which counts as done and closes the
        // window.
        if (chosen.isEmpty()) {
            done = true;
            return;
        }
        const QString path = rawFilePath(chosen);
        PlaneSet picture;
        picture.r = host().Wex_GetRBuffer();
        picture.g = host().Wex_GetGBuffer();
        picture.b = host().Wex_GetBBuffer();
        picture.a = host().Wex_GetABuffer();
        // replaceFileContent returns an empty string on success and a message otherwise.
        const std::string failure = replaceFileContent(
            path.toStdString(), encodeRaw(picture, width, height, channels(), byteOrder()));
        if (!failure.empty()) {
            services().messageBox(QString::fromStdString(failure));
            return;
        }
        done = true;
    });
    if (done) unload();
}

void RawSaverWindow::refreshControls() {
    // Disabling first keeps the timer from firing again. doEvents handles pending events before
    // each control's "Refresh" method is called by name.
    timer_->setEnabled(false);
    services().doEvents();
    for (int i = 0; i < controlCount(); ++i)
        callControlMethod(control(i), "Refresh");
    update();
}

bool startPlainout(HostObject& host, Services& services) {
    auto* window = new RawSaverWindow(host, services);
    window->setAttribute(Qt::WA_DeleteOnClose);
    handOver(host, *window, "RawSaver", window);
    return true;
}

}  // namespace wex
