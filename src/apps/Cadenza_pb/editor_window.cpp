/*
 * Builds and runs a brush timeline editor window on a fixed design layout. The constructor creates
 * every control at design coordinates, ties the source and dest strips to the frame store, builds
 * the effect panel and progress window over those controls, and then wires their signals, so
 * `panel_` and `progress_` exist before any handler can run. Most handlers go through
 * `runGuarded`. Key edits go to the key store and redraw the timeline. Playback steps a timer
 * through the frames under an application-wide event filter, and a render runs from the modal
 * progress window's timer through `DoRender` and a set of hooks. `startCadenza` checks and imports
 * the host's brush before handing the window over.
 */
#include "apps/Cadenza_pb/editor_window.h"

#include <QApplication>
#include <QMouseEvent>
#include <algorithm>
#include <optional>

#include "apps/Cadenza_pb/icons.h"
#include "apps/Cadenza_pb/progress_window.h"
#include "forms/controls.h"
#include "forms/hprop.h"
#include "forms/kv_button.h"
#include "forms/kv_button3.h"
#include "forms/menu.h"
#include "forms/picture_box.h"
#include "forms/scroll_bar.h"
#include "forms/services.h"
#include "forms/timer.h"
#include "frame/startup.h"
#include "frame/theming.h"
#include "pixels/rounding.h"
#include "timeline/import_brush.h"
#include "timeline/preview_handles.h"
#include "timeline/raised_flag.h"
#include "timeline/render_run.h"
#include "timeline/strips.h"
#include "timeline/undo_store.h"

namespace wex {
namespace {

constexpr int kDesignWidth = 558;
constexpr int kDesignHeight = 385;  // of the client area below the menu bar
constexpr int32_t kStripBack = 0x202020;
constexpr int32_t kStripLabelText = 0xCA9793;
constexpr int32_t kTimelineViewBack = 0x808080;
constexpr int32_t kTimelineBack = 0x404040;
constexpr int32_t kSeparatorColour = 0x808080;
// The host plays its animated brush at this pace and has no call that
// tells it, so the editor plays the keyed animation at the same.
constexpr int kPlayIntervalMs = 80;

// Adds a 425 by 37 strip at the given top, with a transparent caption label inside it; the label
// comes back through the reference so `themeExtras` can colour it again later.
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

// Every icon button sits in the row at y = 196 and is 23 by 23; only its left edge differs.
KV_Button3* addIconButton(Form& form, int left, const QImage& icon, const char* tip) {
    auto* button = form.add<KV_Button3>();
    button->setPicture(icon);
    button->setToolTip(tip);
    button->setGeometry(left, 196, 23, 23);
    return button;
}

// Bottom-row buttons are 95 by 17 at y = 366; a null tip leaves the button without one.
kv_button* addBottomButton(Form& form, int left, const char* caption, const char* tip = nullptr) {
    auto* button = form.add<kv_button>(caption, QRect(left, 366, 95, 17));
    if (tip) button->setToolTip(tip);
    return button;
}

// A slider takes whole numbers; a handle's value beyond any range still
// reaches it as the nearest one it can hold, to keep in range itself.
int sliderNumber(double value) {
    // Clamping to plus or minus 2e9 keeps the value inside the int range before rounding, so 3.7e9
    // reaches the slider as 2000000000 and the slider keeps it within its own range.
    return roundEven(std::clamp(value, -2.0e9, 2.0e9));
}

// The progress window is put away whatever way a run ends.
template <class F>
class AtExit {
  public:
    // Runs the stored callable from the destructor, so it runs on a normal return and while an
    // exception unwinds; copying is deleted so it cannot run twice.
    explicit AtExit(F f) : f_(std::move(f)) {}
    ~AtExit() { f_(); }
    AtExit(const AtExit&) = delete;
    AtExit& operator=(const AtExit&) = delete;

  private:
    F f_;
};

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

    // Each strip is bound to one of the store's frame sets through a member pointer, the source
    // strip to `SourceFrames` and the dest strip to `DestFrames`.
    attachStrip(*c_.sourceStrip, editor_.store, &FrameStore::SourceFrames);
    attachStrip(*c_.destStrip, editor_.store, &FrameStore::DestFrames);
    panel_ = std::make_unique<EffectPanel>(
        editor_, services, *this,
        EffectPanelControls{c_.effectList, c_.sliders, c_.slotCaptions, c_.slotReadouts, c_.reset,
                            c_.preview});
    // Clicks on the caption are handled in `eventFilter`, where a left release toggles the small
    // check box beside it.
    c_.saveUndosLabel->installEventFilter(this);
    progress_ = new ProgressWindow(this);
    // Must come last: the connections dereference `panel_` and `progress_`.
    connectControls();
}

EditorWindow::~EditorWindow() = default;

void EditorWindow::addControls() {
    c_.sourceStrip = addStrip(*this, 2, "Source", c_.sourceLabel);
    c_.destStrip = addStrip(*this, 42, "Dest", c_.destLabel);

    c_.preview = add<PictureBox>();
    c_.preview->setBackColor(0x000000);
    c_.preview->setGeometry(2, 82, 151, 111);
    // Lies at the same place as the preview and stays hidden; `previewMouseDown` copies the
    // preview's image into it, so the crosshair can be drawn over a clean copy on each move.
    c_.previewSnapshot = add<PictureBox>();
    c_.previewSnapshot->setBackColor(0x000000);
    c_.previewSnapshot->setGeometry(2, 82, 151, 111);
    c_.previewSnapshot->hide();

    c_.timelineView = add<PictureBox>();
    c_.timelineView->setBackColor(kTimelineViewBack);
    c_.timelineView->setGeometry(154, 82, 273, 111);
    // The canvas is a child of the view: zooming makes it wider than the view and scrolling moves
    // it left, while the view shows only its own width.
    c_.timeline = addTo<PictureBox>(c_.timelineView);
    c_.timeline->setBackColor(kTimelineBack);
    c_.timeline->setGeometry(0, 0, 273, 111);
    // Sits along the bottom of the view and stays hidden until `zoom` finds that the zoom factor
    // calls for it.
    c_.timelineScroll = addTo<ScrollBar>(c_.timelineView, Qt::Horizontal);
    c_.timelineScroll->setGeometry(0, 94, 273, 18);
    c_.timelineScroll->hide();

    // `play[0]` plays forward and `play[1]` backwards; both carry the same tip.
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
    // Slot rows lie 20 pixels apart from y = 236, so slot 0 is at 236 and slot 1 at 256. Each
    // row's caption and slider start hidden.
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

    // The separator runs the full design width at y = 360; `applyLayout` moves it with the bottom
    // row.
    c_.separator = add<SeparatorLine>();
    c_.separator->setBorderColor(kSeparatorColour);
    c_.separator->setEnds(QLine(0, 360, kDesignWidth, 360));
    c_.render = addBottomButton(*this, 4, "Render", "Render with the current settngs.");
    c_.keepRender =
        addBottomButton(*this, 104, "Keep render",
                        "Move the current render or \"Dest\" into the \"Source\" track.");
    // The undo button, the save-undos check box and its label all start hidden, as does the
    // "Delete undos" menu item.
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

// The zoom factor is set before the preferences are applied, and the effect list's index is chosen
// before the thumb and timeline are drawn.
void EditorWindow::onLoad() {
    runGuarded(services(), [this] {
        editor_.ZoomFactor = 1.0f;
        PrefsCallback(*this);
        c_.effectList->setListIndex(1);
        panel_->ShowThumb();
        DrawTimeline();
    });
}

void EditorWindow::connectControls() {
    Services& sv = services();
    // Wraps a handler so the signal runs it through `runGuarded`. The panel's `ClearKeys`, the
    // timeline mouse and the scroll bar are connected without this wrapper.
    const auto guarded = [&sv](auto handler) {
        return [&sv, handler] { runGuarded(sv, handler); };
    };
    using timeline::KeyStore;
    connect(panel_.get(), &EffectPanel::ClearKeys, this,
            [this] { keyAction(&KeyStore::clearKeysClick); });
    connect(c_.createKey, &KV_Button3::Click, this,
            guarded([this] { keyAction(&KeyStore::createKeyClick); }));
    connect(c_.deleteKey, &KV_Button3::Click, this,
            guarded([this] { keyAction(&KeyStore::deleteKeyClick); }));
    connect(c_.clearKeys, &KV_Button3::Click, this,
            guarded([this] { keyAction(&KeyStore::clearKeysClick); }));
    connect(c_.splineToggle, &KV_Button3::Click, this, guarded([this] { splineToggleClick(); }));

    connect(c_.timeline, &Canvas::MouseDown, this,
            [this](int button, int, double x, double y) { timelineMouse(button, x, y); });
    connect(c_.timeline, &Canvas::MouseMove, this,
            [this](int buttons, int, double x, double y) { timelineMouse(buttons, x, y); });
    connect(c_.timeline, &Canvas::MouseUp, this, guarded([this] { panel_->DoPreviewFrame(); }));
    connect(c_.timelineScroll, &ScrollBar::Change, this, [this] { scrollTimeline(); });
    connect(c_.timelineScroll, &ScrollBar::Scroll, this, [this] { scrollTimeline(); });
    connect(c_.play[0], &KV_Button3::Click, this, guarded([this] { play(+1); }));
    connect(c_.play[1], &KV_Button3::Click, this, guarded([this] { play(-1); }));
    playTimer_.setInterval(kPlayIntervalMs);
    // When a tick fails under `runGuarded`, playback stops, so the failing tick does not come back
    // every 80 ms.
    connect(&playTimer_, &QTimer::timeout, this, [this, &sv] {
        if (!runGuarded(sv, [this] { playTick(); })) stopPlaying();
    });
    connect(c_.zoomIn, &KV_Button3::Click, this, guarded([this] { zoom(true); }));
    connect(c_.zoomOut, &KV_Button3::Click, this, guarded([this] { zoom(false); }));

    // The arguments are captured by reference into the guarded call, which runs before the slot
    // returns.
    connect(c_.preview, &Canvas::MouseDown, this, [this, &sv](int button, int, double x, double y) {
        runGuarded(sv, [&] { previewMouseDown(button, x, y); });
    });
    connect(c_.preview, &Canvas::MouseMove, this,
            [this, &sv](int buttons, int, double x, double y) {
                runGuarded(sv, [&] { previewMouseMove(buttons, x, y); });
            });
    connect(c_.preview, &Canvas::MouseUp, this, guarded([this] { panel_->DoPreviewFrame(); }));

    connect(c_.render, &kv_button::Click, this, guarded([this] { renderClick(); }));
    // Left unguarded here because `renderTick` runs its own work through `runGuarded`.
    connect(progress_->timer(), &OneShotTimer::Timer, this, [this] { renderTick(); });
    connect(progress_, &ProgressWindow::loaded, this,
            [this, &sv] { runGuarded(sv, [this] { PrefsCallback(*progress_); }); });
    connect(progress_, &ProgressWindow::painted, this, [this] { Draw_Pattern(*progress_); });

    // One handler serves both the "Keep render" button and its menu item.
    const auto keepRender = guarded([this] {
        timeline::KeepRender(editor_.store);
        update();
        refreshStrips();
    });
    connect(c_.keepRender, &kv_button::Click, this, keepRender);
    connect(c_.keepRenderItem, &Menu::Click, this, keepRender);
    connect(c_.getBrushItem, &Menu::Click, this, guarded([this] { getBrush(); }));
    connect(c_.useSourceItem, &Menu::Click, this,
            guarded([this] { handOff(&FrameStore::SourceFrames); }));
    connect(c_.useDestItem, &Menu::Click, this,
            guarded([this] { handOff(&FrameStore::DestFrames); }));
    connect(c_.close, &kv_button::Click, this, &Form::unload);
    connect(c_.undo, &kv_button::Click, this, guarded([this] { undoClick(); }));
    connect(c_.deleteUndosItem, &Menu::Click, this,
            guarded([this] { timeline::DeleteUndos(host()); }));
}

// Takes each slider's value, minimum and maximum, one entry per slot, as the key store's input.
timeline::SlotSliders EditorWindow::slotSliders() const {
    timeline::SlotSliders out;
    for (int k = 0; k < kSlotCount; ++k)
        out[k] = {c_.sliders[k]->value(), c_.sliders[k]->min(), c_.sliders[k]->max()};
    return out;
}

timeline::KeyInputs EditorWindow::keyInputs() const {
    return {slotSliders(), editor_.store.FrameCount, editor_.store.CurrentFrame};
}

void EditorWindow::DrawTimeline() {
    timeline::DrawTimeline(*c_.timeline, editor_.store.FrameCount, editor_.store.CurrentFrame,
                           editor_.keys);
}

// `action` is a `KeyStore` member function; the timeline is redrawn only when the action reports
// `Redraw::Timeline`.
void EditorWindow::keyAction(
    timeline::Redraw (timeline::KeyStore::*action)(const timeline::KeyInputs&)) {
    if ((editor_.keys.*action)(keyInputs()) == timeline::Redraw::Timeline) DrawTimeline();
}

void EditorWindow::splineToggleClick() {
    // The toggle has flipped itself; the store follows it.
    const bool on = c_.splineToggle->value() != 0;
    // When the store's flag differs from the toggle, the store's own action flips it. When they
    // already agree, the per-frame values are refilled from the sliders and the timeline is
    // redrawn.
    if (editor_.keys.SplineSmoothing != on) {
        keyAction(&timeline::KeyStore::splineToggleClick);
        return;
    }
    editor_.keys.FillArray(slotSliders(), editor_.store.FrameCount);
    DrawTimeline();
}

// `pickFrame` decides both whether to redraw and whether a frame was hit, so a redraw can happen
// without moving the current frame.
void EditorWindow::timelineMouse(int buttons, double x, double y) {
    const timeline::TimelinePick pick = timeline::pickFrame(
        buttons, x, y, c_.timeline->width(), c_.timeline->height(), editor_.store.FrameCount);
    if (!pick.redraw) return;
    if (pick.frame) editor_.store.CurrentFrame = *pick.frame;
    DrawTimeline();
}

// The canvas width follows the view width and the zoom factor. The scroll range comes from both
// widths, and the canvas is then placed for the scroll bar's current value.
void EditorWindow::fitTimelineCanvas() {
    c_.timeline->resize(timeline::CalcPictureWidths(c_.timelineView->width(), editor_.ZoomFactor),
                        c_.timeline->height());
    scrollRange_ = timeline::AdjustHscroll(c_.timeline->width(), c_.timelineView->width());
    c_.timelineScroll->setMinimum(0);
    c_.timelineScroll->setMaximum(scrollRange_.max);
    c_.timelineScroll->setPageStep(scrollRange_.largeChange);
    scrollTimeline();
}

void EditorWindow::scrollTimeline() {
    c_.timeline->move(scrollRange_.canvasLeft(c_.timelineScroll->value()), 0);
}

// At a zoom limit the factor does not change and no refit happens, but the scroll bar's
// visibility, the canvas height and the drawing are still updated.
void EditorWindow::zoom(bool in) {
    const float before = editor_.ZoomFactor;
    editor_.ZoomFactor = in ? timeline::zoomedIn(before) : timeline::zoomedOut(before);
    if (editor_.ZoomFactor != before) fitTimelineCanvas();
    c_.timelineScroll->setVisible(timeline::scrollBarShown(editor_.ZoomFactor));
    c_.timeline->resize(c_.timeline->width(), timeline::timelineCanvasHeight(editor_.ZoomFactor));
    DrawTimeline();
}

void EditorWindow::play(int step) {
    FrameStore& s = editor_.store;
    if (s.FrameCount < 1) return;
    // From the frame shown on; from the other end when already at this one.
    const int32_t end = step > 0 ? s.FrameCount - 1 : 0;
    // With 10 frames and step +1, a current frame of 9 equals `end` and playback restarts at 0,
    // while a current frame of 4 plays on from 4. An out-of-range current frame also restarts at
    // the start for that direction.
    if (s.CurrentFrame == end || s.CurrentFrame < 0 || s.CurrentFrame >= s.FrameCount)
        s.CurrentFrame = step > 0 ? 0 : s.FrameCount - 1;
    // Refills the keyed values before the first frame is shown, so playback uses the sliders as
    // they are now.
    editor_.keys.FillArray(slotSliders(), s.FrameCount);
    playStep_ = step;
    // The filter is installed on the whole application and removed again in `stopPlaying`.
    qApp->installEventFilter(this);  // a click anywhere in the window stops it
    showKeyedFrame();
    playTimer_.start();
}

void EditorWindow::playTick() {
    FrameStore& s = editor_.store;
    const int32_t next = s.CurrentFrame + playStep_;
    // Stops once the next frame leaves 0 to FrameCount - 1: with 10 frames at frame 9 going
    // forward, `next` is 10 and the last frame shown stays current.
    if (next < 0 || next >= s.FrameCount) return stopPlaying();
    s.CurrentFrame = next;
    showKeyedFrame();
}

void EditorWindow::showKeyedFrame() {
    const FrameStore& s = editor_.store;
    panel_->previewFrameWith(
        timeline::keyedSlots(editor_.keys.FrameSlotValues, slotSliders(), s.CurrentFrame));
    DrawTimeline();
}

void EditorWindow::stopPlaying() {
    // The early return keeps a second call from removing the event filter again.
    if (!isPlaying()) return;
    playTimer_.stop();
    playStep_ = 0;
    qApp->removeEventFilter(this);
}

void EditorWindow::renderClick() {
    stopPlaying();
    // The run lets events through once a frame, and they can bring another
    // press of "Render" however the window is blocked (a key the host or a
    // test sends, a window manager's activation): a second run started in
    // there would begin again at frame 0 inside the first, and a third
    // inside that, never ending. One run at a time.
    if (renderUnderWay_) return;
    renderUnderWay_ = true;
    // Clears the flag however `showModal` ends, by returning or by throwing.
    AtExit done([this] { renderUnderWay_ = false; });
    // The progress timer is enabled before the modal window opens, so its tick starts the run from
    // inside the modal loop.
    progress_->timer()->setEnabled(true);
    progress_->showModal(*this);
}

void EditorWindow::renderTick() {
    ProgressWindow& p = *progress_;
    // The timer is switched off first, so each run gets a single tick.
    p.timer()->setEnabled(false);
    if (!renderUnderWay_ || p.stopRequested()) return;
    Services& sv = services();
    runGuarded(sv, [&] {
        // Draws the pattern once more and hides the progress window, whether `DoRender` returns or
        // throws.
        AtExit hideProgress([&] {
            Draw_Pattern(p);
            p.hide();
        });
        Draw_Pattern(p);
        sv.doEvents();
        p.captureBar();
        p.update();
        sv.doEvents();
        // Fills the per-frame slot values from the current sliders before rendering, as `play`
        // does.
        editor_.keys.FillArray(slotSliders(), editor_.store.FrameCount);
        BusyPointer busy(sv, MousePointer::ArrowHourglass);

        timeline::RenderHooks hooks;
        hooks.setLabel = [&p](const std::string& text) {
            p.label()->setCaption(QString::fromStdString(text));
        };
        // Lets pending events run, then reports whether the run may go on: false once the progress
        // window is hidden or a stop has been asked for.
        hooks.letEventsRun = [&p, &sv] {
            sv.doEvents();
            return p.isVisible() && !p.stopRequested();
        };
        hooks.setCaption = [this](const std::string& text) {
            setCaption(QString::fromStdString(text));
        };
        hooks.showThumb = [this] { panel_->ShowThumb(); };
        hooks.displayBar = [&p](float fraction) { p.DisplayBar(fraction); };
        hooks.repaintStrips = [this] { refreshStrips(); };
        // The options passed are the panel's selected entry, the current sliders, and whether the
        // save-undos box is checked (value 1).
        timeline::DoRender(
            host(), editor_.store, editor_.effects, editor_.keys.FrameSlotValues,
            {panel_->selectedEntry().toStdString(), slotSliders(), c_.saveUndos->value() == 1},
            hooks);
    });
    // Runs whatever the render's outcome was, so the window and timeline are repainted after a
    // failed run too.
    sv.doEvents();
    update();
    DrawTimeline();
}

// After a new import, both strips, the preview frame and the thumb are redrawn from the store.
void EditorWindow::getBrush() {
    ImportBrush(host(), services(), editor_.store);
    update();
    refreshStrips();
    panel_->DoPreviewFrame();
    panel_->ShowThumb();
}

void EditorWindow::refreshStrips() {
    c_.sourceStrip->Refresh();
    c_.destStrip->Refresh();
}

// `frames` picks which of the store's frame sets is handed off, `SourceFrames` or `DestFrames`.
void EditorWindow::handOff(const FrameStackSet FrameStore::*frames) {
    timeline::handOffFrames(host(), editor_.store, editor_.store.*frames);
}

void EditorWindow::undoClick() {
    // With save-undos unchecked, the undo button deletes the stored undos instead of replaying
    // one.
    if (c_.saveUndos->value() != 1) {
        timeline::DeleteUndos(host());
        return;
    }
    Services& sv = services();
    BusyPointer busy(sv);
    const timeline::UndoResult result = timeline::replayUndo(host(), editor_.store);
    // Only outcomes for which `undoMessage` returns text show a message box.
    if (const std::optional<std::string> message = timeline::undoMessage(result.outcome))
        sv.messageBox(QString::fromStdString(*message));
}

void EditorWindow::previewMouseDown(int button, double x, double y) {
    // Copies the preview before the first move, so each crosshair is drawn over a picture without
    // the last one.
    c_.previewSnapshot->setPicture(c_.preview->image());
    previewMouseMove(button, x, y);
}

void EditorWindow::previewMouseMove(int buttons, double x, double y) {
    const timeline::HandleAction act =
        timeline::previewHandle(editor_.EffectName, buttons, x, y, c_.preview->width(),
                                c_.preview->height(), editor_.store);
    {
        // The flag is held in the optional only inside this block, while the slider values are
        // set; it is dropped before the preview is redrawn below.
        std::optional<timeline::RaisedFlag> suppress;
        if (act.suppressPreview) suppress.emplace(editor_.SuppressPreview);
        for (const auto& [slot, value] : act.sliderValues)
            c_.sliders[slot]->setValue(sliderNumber(value));
    }
    if (act.crosshair) {
        Canvas& canvas = *c_.preview;
        const auto [cx, cy] = *act.crosshair;
        // Repaints the snapshot to wipe the old crosshair, then draws both lines in XOR mode and
        // restores the canvas's previous draw mode.
        canvas.paintPicture(c_.previewSnapshot->image(), 0, 0);
        const Canvas::DrawMode mode = canvas.drawMode();
        canvas.setDrawMode(Canvas::DrawMode::Xor);
        canvas.line(0, cy, canvas.width(), cy, 0xFFFFFF);
        canvas.line(cx, 0, cx, canvas.height(), 0xFFFFFF);
        canvas.setDrawMode(mode);
        canvas.Refresh();
    }
    if (act.preview) panel_->DoPreviewFrame();
}

void EditorWindow::onUnload() {
    // Stopping playback also takes the application-wide event filter off before the window goes.
    stopPlaying();
    progress_->unload();
}

void EditorWindow::resizeEvent(QResizeEvent* event) {
    PluginWindow::resizeEvent(event);
    const QSize outer = frameGeometry().size();
    // Below an outer frame of 431 by 340 the controls are left where they are.
    if (outer.height() < 431 || outer.width() < 340) return;
    runGuarded(services(), [this] { applyLayout(); });
}

// `dx` and `dy` are how far the scale area exceeds 430 by 305. At the design height of 385, `dy`
// is 80, which puts the bottom row at 366, the separator at 360 and the check box at 368, matching
// `addControls`.
void EditorWindow::applyLayout() {
    const int W = scaleWidth();
    const int dx = std::max(0, W - 430);
    const int dy = std::max(0, scaleHeight() - 305);
    c_.effectList->resize(c_.effectList->width(), dy + 82);
    c_.destStrip->resize(W - 4, c_.destStrip->height());
    c_.sourceStrip->resize(W - 4, c_.sourceStrip->height());
    const auto moveX = [](QWidget* w, int left) { w->move(left, w->y()); };
    moveX(c_.createKey, dx + 280);
    moveX(c_.deleteKey, dx + 304);
    moveX(c_.clearKeys, dx + 328);
    moveX(c_.reset, dx + 356);
    moveX(c_.splineToggle, dx + 394);
    moveX(c_.zoomOut, dx + 244);
    moveX(c_.zoomIn, dx + 220);
    for (int k = 0; k < kSlotCount; ++k) {
        moveX(c_.slotReadouts[k], dx + 394);
        c_.sliders[k]->resize(dx + 130, c_.sliders[k]->height());
        c_.sliders[k]->Relayout();
    }
    // The view and scroll bar are widened before `fitTimelineCanvas`, because the canvas width and
    // scroll range are computed from the view's width.
    c_.timelineView->resize(dx + 273, c_.timelineView->height());
    c_.timelineScroll->resize(dx + 273, c_.timelineScroll->height());
    fitTimelineCanvas();
    DrawTimeline();
    for (kv_button* b : {c_.render, c_.keepRender, c_.undo, c_.close})
        b->move(b->x(), dy + 286);
    moveX(c_.close, dx + 332);
    c_.saveUndos->move(c_.saveUndos->x(), dy + 288);
    c_.saveUndosLabel->move(c_.saveUndosLabel->x(), dy + 287);
    c_.separator->setEnds(QLine(0, dy + 280, W, dy + 280));
}

// The timeline canvas takes the theme's background, while the strip labels are set back to their
// fixed colour whatever the pens say.
void EditorWindow::themeExtras(const InterfacePens& pens) {
    c_.timeline->setBackColor(pens.background);
    c_.sourceLabel->setForeColor(kStripLabelText);
    c_.destLabel->setForeColor(kStripLabelText);
}

bool EditorWindow::eventFilter(QObject* watched, QEvent* event) {
    // While playing, this filter sees the whole application. A press on any widget of this window
    // stops playback and is swallowed, while presses in other windows pass on.
    if (isPlaying() && event->type() == QEvent::MouseButtonPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this) {
            stopPlaying();
            return true;  // the click that stops playing does nothing else
        }
    }
    if (watched == c_.saveUndosLabel && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Flips the check box between 0 and 1 on a left release over its caption.
        c_.saveUndos->setValue(c_.saveUndos->value() == 0 ? 1 : 0);
        return true;
    }
    return PluginWindow::eventFilter(watched, event);
}

bool startCadenza(HostObject& host, Services& services) {
    // Both sizes are asked for; only the width tells whether there is a brush.
    host.Wex_GetBrushHeight();
    // A zero width means there is no brush: a message is shown and no window is built.
    if (host.Wex_GetBrushWidth() == 0) {
        services.messageBox("No custom brush defined");
        return false;
    }
    auto window = std::make_unique<EditorWindow>(host, services);
    // The brush can be gone by the time the import asks again; it has said
    // so then, and there is nothing to edit.
    if (ImportBrush(host, services, window->editor().store) == ImportResult::NoBrush) return false;
    // Once the window is marked to delete itself on close, the unique pointer lets go of it and
    // the window is passed to `handOver`.
    window->setAttribute(Qt::WA_DeleteOnClose);
    EditorWindow* w = window.release();
    handOver(host, *w, "Cadenza", w);
    return true;
}

}  // namespace wex
