// "Brush timeline editor": applies one effect to every frame of the host's
// animated brush, with a live preview of the current frame and thumbnail
// strips of the source and rendered frames.
#pragma once

#include <array>
#include <memory>

#include <QTimer>

#include "frame/plugin_window.h"
#include "timeline/catalogue.h"
#include "timeline/editor.h"
#include "timeline/effect_panel.h"
#include "timeline/keys.h"
#include "timeline/timeline_view.h"

namespace wex {

class CheckBox;
class HProp;
class KV_Button3;
class Label;
class ListBox;
class Menu;
class PictureBox;
class ProgressWindow;
class ScrollBar;
class SeparatorLine;
class kv_button;

// Every control of the window, at its design place (pixels of the client
// area below the menu bar, which is 558 x 385 at design size).
struct EditorControls {
    // The strips across the top, each with its label inside.
    PictureBox* sourceStrip = nullptr;  // (2, 2) 425 x 37
    Label* sourceLabel = nullptr;
    PictureBox* destStrip = nullptr;  // (2, 42) 425 x 37
    Label* destLabel = nullptr;
    // The preview canvas and the hidden copy the preview handles draw over.
    PictureBox* preview = nullptr;  // (2, 82) 151 x 111
    PictureBox* previewSnapshot = nullptr;
    // The timeline: a viewport clipping the canvas and its scroll bar.
    PictureBox* timelineView = nullptr;   // (154, 82) 273 x 111
    PictureBox* timeline = nullptr;       // (0, 0) in the viewport
    ScrollBar* timelineScroll = nullptr;  // (0, 94) in the viewport, hidden
    // The button row under the timeline (top 196).
    std::array<KV_Button3*, 2> play{};
    KV_Button3* zoomIn = nullptr;
    KV_Button3* zoomOut = nullptr;
    KV_Button3* createKey = nullptr;
    KV_Button3* deleteKey = nullptr;
    KV_Button3* clearKeys = nullptr;
    KV_Button3* splineToggle = nullptr;  // a toggle, on
    kv_button* reset = nullptr;
    // The effect list and the slot sliders.
    ListBox* effectList = nullptr;
    std::array<HProp*, kSlotCount> sliders{};
    std::array<Label*, kSlotCount> slotCaptions{};
    std::array<Label*, kSlotCount> slotReadouts{};
    // Along the bottom.
    SeparatorLine* separator = nullptr;
    kv_button* render = nullptr;
    kv_button* keepRender = nullptr;
    kv_button* undo = nullptr;  // hidden
    kv_button* close = nullptr;
    CheckBox* saveUndos = nullptr;    // hidden, off
    Label* saveUndosLabel = nullptr;  // hidden; a click toggles the check box
    // The "Options" menu.
    Menu* options = nullptr;
    Menu* keepRenderItem = nullptr;
    Menu* getBrushItem = nullptr;
    Menu* useSourceItem = nullptr;
    Menu* useDestItem = nullptr;
    Menu* deleteUndosItem = nullptr;  // hidden
};

class EditorWindow : public PluginWindow {
    Q_OBJECT
  public:
    EditorWindow(HostObject& host, Services& services);
    ~EditorWindow() override;

    Editor& editor() { return editor_; }
    EffectPanel& panel() { return *panel_; }
    const EditorControls& controls() const { return c_; }
    ProgressWindow& progress() { return *progress_; }
    bool isPlaying() const { return playStep_ != 0; }

    // The slot sliders as the keys and the render read them.
    timeline::SlotSliders slotSliders() const;
    void DrawTimeline();
    // The progress window's timer: the whole render run, ending with the
    // progress window hidden whatever happens.
    void renderTick();

  protected:
    // Themes the window, selects the first effect (which previews it) and
    // paints the preview.
    void onLoad() override;
    void onPaint() override { Draw_Pattern(*this); }
    // Unloading the editor unloads its progress window too.
    void onUnload() override;
    // Widens and moves the controls around the timeline once the window is
    // at least 340 x 431 pixels (outer size); a smaller window keeps its
    // last layout.
    void resizeEvent(QResizeEvent* event) override;
    // The timeline takes the window's background; the strip labels keep
    // their own text colour.
    void themeExtras(const InterfacePens& pens) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void addControls();
    void connectControls();
    timeline::KeyInputs keyInputs() const;
    void keyAction(timeline::Redraw (timeline::KeyStore::*action)(const timeline::KeyInputs&));
    void splineToggleClick();
    void timelineMouse(int buttons, double x, double y);
    void zoom(bool in);
    void fitTimelineCanvas();
    void scrollTimeline();
    void renderClick();
    // "Play animation": the preview steps through the frames (`step` +1 or
    // -1) with the keyed values, at the host's pace, until the last (or
    // first) frame or a click anywhere in the window.
    void play(int step);
    void playTick();
    void showKeyedFrame();  // the current frame with its keyed values, and the marker
    void stopPlaying();
    void getBrush();
    void refreshStrips();
    void handOff(const FrameStackSet FrameStore::*frames);
    void undoClick();
    void previewMouseDown(int button, double x, double y);
    void previewMouseMove(int buttons, double x, double y);
    void applyLayout();

    Editor editor_;
    EditorControls c_;
    std::unique_ptr<EffectPanel> panel_;  // before editor_ in destruction
    ProgressWindow* progress_ = nullptr;  // a child window, owned by this one
    timeline::ScrollRange scrollRange_;
    bool renderUnderWay_ = false;  // from a Render click until its window is put away
    QTimer playTimer_;
    int playStep_ = 0;  // +1 forward, -1 backward, 0 not playing
};

// Start-up: with a custom brush, imports it and the animated brush into a
// new editor window and hands the window to the host; without one ("No
// custom brush defined") ends without a window.
bool startCadenza(HostObject& host, Services& services);

}  // namespace wex
