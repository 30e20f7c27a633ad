#include "apps/Cadenza_pb/editor_window.h"

#include <QMouseEvent>

#include "apps/Cadenza_pb/icons.h"
#include "forms/controls.h"
#include "forms/hprop.h"
#include "forms/kv_button.h"
#include "forms/kv_button3.h"
#include "forms/menu.h"
#include "forms/picture_box.h"
#include "forms/scroll_bar.h"
#include "forms/services.h"
#include "frame/startup.h"
#include "frame/theming.h"
#include "timeline/import_brush.h"
#include "timeline/strips.h"

namespace wex {
namespace {

constexpr int kDesignWidth = 558;
constexpr int kDesignHeight = 385;  // of the client area below the menu bar
constexpr int32_t kStripBack = 0x202020;
constexpr int32_t kStripLabelText = 0xCA9793;
constexpr int32_t kTimelineViewBack = 0x808080;
constexpr int32_t kTimelineBack = 0x404040;
constexpr int32_t kSeparatorColour = 0x808080;

PictureBox* addStrip(Form& form, int top, const char* caption, Label*& label) {
    auto* strip = form.add<PictureBox>();
    strip->setBackColor(kStripBack);
    strip->setGeometry(2, top, 425, 37);
    label = form.addTo<Label>(strip);
    label->setCaption(caption);
    label->setTransparent(true);
    label->setForeColor(kStripLabelText);
    label->setGeometry(4, 2, 40, 14);
    return strip;
}

KV_Button3* addIconButton(Form& form, int left, const QImage& icon, const char* tip) {
    auto* button = form.add<KV_Button3>();
    button->setPicture(icon);
    button->setToolTip(tip);
    button->setGeometry(left, 196, 23, 23);
    return button;
}

kv_button* addBottomButton(Form& form, int left, const char* caption, const char* tip = nullptr) {
    auto* button = form.add<kv_button>();
    button->setCaption(caption);
    if (tip) button->setToolTip(tip);
    button->setGeometry(left, 366, 95, 17);
    return button;
}

}  // namespace

EditorWindow::EditorWindow(HostObject& host, Services& services)
    : PluginWindow(host, services, WindowBorder::Resizable, kDesignWidth, kDesignHeight,
                   WindowPlacement::SystemDefault),
      editor_(host) {
    setCaption("Brush timeline editor");
    addControls();
    // The design places the bottom row of buttons down to y = 383 of the
    // client area, which lies below the menu bar.
    resize(kDesignWidth, kDesignHeight + height() - scaleHeight());

    attachStrip(*c_.sourceStrip, editor_.store, &FrameStore::SourceFrames);
    attachStrip(*c_.destStrip, editor_.store, &FrameStore::DestFrames);
    panel_ = std::make_unique<EffectPanel>(
        editor_, services, *this,
        EffectPanelControls{c_.effectList, c_.sliders, c_.slotCaptions, c_.slotReadouts, c_.reset,
                            c_.preview});
    c_.saveUndosLabel->installEventFilter(this);
}

EditorWindow::~EditorWindow() = default;

void EditorWindow::addControls() {
    c_.sourceStrip = addStrip(*this, 2, "Source", c_.sourceLabel);
    c_.destStrip = addStrip(*this, 42, "Dest", c_.destLabel);

    c_.preview = add<PictureBox>();
    c_.preview->setBackColor(0x000000);
    c_.preview->setGeometry(2, 82, 151, 111);
    c_.previewSnapshot = add<PictureBox>();
    c_.previewSnapshot->setBackColor(0x000000);
    c_.previewSnapshot->setGeometry(2, 82, 151, 111);
    c_.previewSnapshot->hide();

    c_.timelineView = add<PictureBox>();
    c_.timelineView->setBackColor(kTimelineViewBack);
    c_.timelineView->setGeometry(154, 82, 273, 111);
    c_.timeline = addTo<PictureBox>(c_.timelineView);
    c_.timeline->setBackColor(kTimelineBack);
    c_.timeline->setGeometry(0, 0, 273, 111);
    c_.timelineScroll = addTo<ScrollBar>(c_.timelineView, Qt::Horizontal);
    c_.timelineScroll->setGeometry(0, 94, 273, 18);
    c_.timelineScroll->hide();

    c_.play[0] = addIconButton(*this, 158, icons::play(), "Play animation");
    c_.play[1] = addIconButton(*this, 182, icons::playBackwards(), "Play animation");
    c_.zoomIn = addIconButton(*this, 216, icons::zoomIn(), "Zoom in");
    c_.zoomOut = addIconButton(*this, 240, icons::zoomOut(), "Zoom out");
    c_.createKey = addIconButton(*this, 280, icons::createKey(), "Create a key");
    c_.deleteKey = addIconButton(*this, 304, icons::deleteKey(), "Delete key");
    c_.clearKeys = addIconButton(*this, 328, icons::clearKeys(), "Clear keys");
    c_.splineToggle = addIconButton(*this, 394, icons::spline(), "Enable spline smoothing");
    c_.splineToggle->setToggle(true);
    c_.splineToggle->setValue(1);  // the window's design value, which the toggle reads as on
    c_.reset = add<kv_button>();
    c_.reset->setCaption("Reset");
    QFont underlined = c_.reset->font();
    underlined.setUnderline(true);
    c_.reset->setFont(underlined);
    c_.reset->setToolTip("Reset all attributes");
    c_.reset->setGeometry(418, 196, 35, 23);

    c_.effectList = add<ListBox>();
    c_.effectList->setGeometry(2, 196, 151, 156);
    for (int k = 0; k < kSlotCount; ++k) {
        const int top = 236 + 20 * k;
        c_.slotCaptions[k] = add<Label>();
        c_.slotCaptions[k]->setTextAlignment(Label::Centre);
        c_.slotCaptions[k]->setGeometry(158, top, 103, 17);
        c_.slotCaptions[k]->hide();
        c_.sliders[k] = add<HProp>();
        c_.sliders[k]->setGeometry(262, top, 130, 17);
        c_.sliders[k]->hide();
        c_.slotReadouts[k] = add<Label>();
        c_.slotReadouts[k]->setTextAlignment(Label::Centre);
        c_.slotReadouts[k]->setGeometry(394, top, 33, 17);
    }

    c_.separator = add<SeparatorLine>();
    c_.separator->setBorderColor(kSeparatorColour);
    c_.separator->setEnds(QLine(0, 360, kDesignWidth, 360));
    c_.render = addBottomButton(*this, 4, "Render", "Render with the current settngs.");
    c_.keepRender =
        addBottomButton(*this, 104, "Keep render",
                        "Move the current render or \"Dest\" into the \"Source\" track.");
    c_.undo = addBottomButton(*this, 218, "Undo", "Undo the last render");
    c_.undo->hide();
    c_.close = addBottomButton(*this, 332, "Close");
    c_.saveUndos = add<CheckBox>();
    c_.saveUndos->setGeometry(432, 368, 13, 13);
    c_.saveUndos->hide();
    c_.saveUndosLabel = add<Label>();
    c_.saveUndosLabel->setCaption("Save undos");
    c_.saveUndosLabel->setGeometry(447, 367, 64, 15);
    c_.saveUndosLabel->hide();

    c_.options = addMenu("Options");
    c_.keepRenderItem = addMenu("Keep render", c_.options);
    addMenu("-", c_.options);
    c_.getBrushItem = addMenu("Get brush", c_.options);
    c_.useSourceItem = addMenu("Use 'source' as brush", c_.options);
    c_.useDestItem = addMenu("Use 'dest' as brush", c_.options);
    c_.deleteUndosItem = addMenu("Delete undos", c_.options);
    c_.deleteUndosItem->setVisible(false);
}

void EditorWindow::onLoad() {
    runGuarded(services(), [this] {
        editor_.ZoomFactor = 1.0f;
        PrefsCallback(*this);
        c_.effectList->setListIndex(1);
        panel_->ShowThumb();
    });
}

void EditorWindow::themeExtras(const InterfacePens& pens) {
    c_.timeline->setBackColor(pens.background);
    c_.sourceLabel->setForeColor(kStripLabelText);
    c_.destLabel->setForeColor(kStripLabelText);
}

bool EditorWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == c_.saveUndosLabel && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        c_.saveUndos->setValue(c_.saveUndos->value() == 0 ? 1 : 0);
        return true;
    }
    return PluginWindow::eventFilter(watched, event);
}

bool startCadenza(HostObject& host, Services& services) {
    // Both sizes are asked for; only the width tells whether there is a brush.
    host.Wex_GetBrushHeight();
    if (host.Wex_GetBrushWidth() == 0) {
        services.messageBox("No custom brush defined");
        return false;
    }
    auto window = std::make_unique<EditorWindow>(host, services);
    // The brush can be gone by the time the import asks again; it has said
    // so then, and there is nothing to edit.
    if (ImportBrush(host, services, window->editor().store) == ImportResult::NoBrush) return false;
    window->setAttribute(Qt::WA_DeleteOnClose);
    EditorWindow* w = window.release();
    handOver(host, *w, "Cadenza", w);
    return true;
}

}  // namespace wex
