// The effect list, the six slot sliders with their captions and readouts,
// "Reset", and the preview canvas they drive.
//
// Choosing an effect configures the sliders from the catalogue and previews
// the current frame; moving a slider previews again once its value is
// committed. The preview runs the frame processing on the current frame with
// the sliders' values and paints the result over a checkerboard.
//
// Every handler runs guarded: an error is shown in a message box and ends
// that handler, and the window goes on.
#pragma once

#include <QObject>
#include <QString>
#include <array>

#include "effects/effect.h"
#include "timeline/catalogue.h"

namespace wex {

class Form;
class HProp;
class Label;
class ListBox;
class PictureBox;
class Services;
class kv_button;
struct Editor;

struct EffectPanelControls {
    ListBox* effectList = nullptr;
    std::array<HProp*, kSlotCount> sliders{};
    std::array<Label*, kSlotCount> captions{};  // beside each slider, left
    std::array<Label*, kSlotCount> readouts{};  // beside each slider, right
    kv_button* reset = nullptr;
    PictureBox* preview = nullptr;
};

class EffectPanel : public QObject {
    Q_OBJECT
  public:
    // Fills the effect list from the catalogue and connects the controls.
    // The caption of `window` shows the frame being processed. The window
    // owns the panel and must destroy it before the editor.
    EffectPanel(Editor& editor, Services& services, Form& window,
                const EffectPanelControls& controls);

    // The effect list's click handler: a group header passes the choice on
    // to its first effect; an effect clears the keys (except while "Reset"
    // runs), sets up the sliders without previewing, previews once and sets
    // the preview canvas's pointer.
    void EffectListClick();
    // The effect list's mouse-down handler: a header still selected passes
    // the choice on.
    void EffectListMouseDown();
    // Configures the sliders of EffectName: value, then the range in the
    // catalogue's order, then caption; shows what it configures.
    void Setuptool();
    // Back to the effect's defaults, keeping the keys.
    void Reset();

    // The six slider values, slot order, as the frame processing takes them.
    Slots sliderValues() const;
    // The text of the selected list entry (empty without a selection).
    QString selectedEntry() const;

    // Processes the current frame with the sliders' values, then ShowThumb.
    void DoPreviewFrame();
    // The same with other values (the keyed ones, when the animation plays).
    void previewFrameWith(const Slots& values);
    // Paints the preview canvas from ResultPlanes and the source alpha in
    // BrushPlanes.
    void ShowThumb();

  signals:
    // The "Clear keys" action: raised whenever another effect is chosen.
    void ClearKeys();
    // The preview canvas shows a newly painted frame.
    void PreviewShown();

  private:
    // Change: the readout, then the preview unless the program is setting
    // the value. Scroll (while dragging): the readout only.
    void sliderChanged(int slot);
    void showReadout(int slot);

    Editor& editor_;
    Services& services_;
    Form& window_;
    EffectPanelControls c_;
};

}  // namespace wex
