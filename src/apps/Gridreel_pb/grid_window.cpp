/*
 * Builds a small fixed window with three number boxes and Ok and Cancel buttons for the picture
 * fetched at start-up. On Ok, convert checks the boxes against the picture's size. If the check
 * fails, it shows the message and the window stays open. Otherwise it cuts the picture into equal
 * cells and sends them to the host as the frames of a new animated brush. The window closes only
 * when that whole host sequence has finished.
 */
#include "apps/Gridreel_pb/grid_window.h"

#include <variant>

#include "forms/controls.h"
#include "forms/kv_button.h"
#include "forms/services.h"
#include "frame/startup.h"
#include "utilities/grid_cutter.h"

namespace wex {
namespace {

// Puts a right-aligned caption to the left of an 81-pixel-wide box, with the caption 3 pixels
// lower than the box's top.
TextBox* addNumberBox(Form& form, const char* caption, int y) {
    form.add<Label>(caption, QRect(4, y + 3, 128, 16), Label::Right);
    auto* box = form.add<TextBox>();
    box->setGeometry(136, y, 81, 19);
    // Pasted text is not filtered; Ok checks what the boxes hold.
    box->setKeyPressFilter(RejectLetterKey);
    return box;
}

}  // namespace

GridWindow::GridWindow(HostObject& host, Services& services, PictureStore picture)
    : PluginWindow(host, services, WindowBorder::FixedTool, 236, 153, WindowPlacement::OwnerCentre),
      picture_(std::move(picture)) {
    setCaption("Image array to animated brush");
    nx_ = addNumberBox(*this, "Number of images x", 24);
    ny_ = addNumberBox(*this, "Number of images y", 46);
    n_ = addNumberBox(*this, "Total images", 78);
    ok_ = add<kv_button>("Ok", QRect(4, 130, 79, 19));
    cancel_ = add<kv_button>("Cancel", QRect(154, 130, 79, 19));
    connect(ok_, &kv_button::Click, this, [this] { convert(); });
    connect(cancel_, &kv_button::Click, this, [this] { close(); });
}

void GridWindow::convert() {
    // The result holds either a GridRequest or a message string saying why the box contents were
    // refused.
    const auto request = readGridRequest(nx_->text().toStdString(), ny_->text().toStdString(),
                                         n_->text().toStdString(), picture_.width, picture_.height);
    if (const auto* message = std::get_if<std::string>(&request)) {
        services().messageBox(QString::fromStdString(*message));
        return;
    }
    const GridRequest& r = std::get<GridRequest>(request);
    // The host calls run in this order: an empty brush the size of one cell, the animated brush
    // with r.n - 1, the channels, then activation and refresh. For example, a 640 x 480 picture
    // with nx 4 and ny 3 gives a 160 x 160 brush, and n 12 passes 11; integer division drops any
    // leftover pixels.
    const bool sent = runGuarded(services(), [&] {
        const FrameStackSet frames = cutGrid(picture_.planes, picture_.width, picture_.height, r);
        host().Wex_CreateEmptyBrush(picture_.width / r.nx, picture_.height / r.ny);
        host().Wex_CreateNewAnBr(r.n - 1);
        sendAnimBrushChannels(host(), frames);
        host().Wex_ActivateCustomBrush();
        host().Wex_Refresh_BrushDisplays();
    });
    // If any host call fails, runGuarded returns false and the window stays open.
    if (sent) close();
}

void GridWindow::close() {
    hide();
    unload();
}

bool startGridreel(HostObject& host, Services& services) {
    PictureStore picture;
    picture.height = host.Wex_BufferHeight();
    picture.width = host.Wex_BufferWidth();
    picture.planes.r = host.Wex_GetRBuffer();
    picture.planes.g = host.Wex_GetGBuffer();
    picture.planes.b = host.Wex_GetBBuffer();
    picture.planes.a = host.Wex_GetABuffer();
    auto* window = new GridWindow(host, services, std::move(picture));
    // The window is heap-allocated and Qt deletes it once it is closed.
    window->setAttribute(Qt::WA_DeleteOnClose);
    handOver(host, *window, "Gridreel", window);
    return true;
}

}  // namespace wex
