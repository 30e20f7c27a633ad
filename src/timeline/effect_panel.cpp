/*
 * Connects the effect list, the slot sliders and Reset to the editor's state, and draws the
 * preview. Choosing an entry stores the effect name, clears the keys unless Reset is running, and
 * rebuilds the sliders while previews are held off. It then previews once: ProccessFrame runs on
 * the store with the slider values, and ShowThumb paints the result and emits PreviewShown. Reset
 * runs the same click path with ResettingSliders raised.
 */
#include "timeline/effect_panel.h"

#include "effects/process_frame.h"
#include "forms/canvas_view.h"
#include "forms/controls.h"
#include "forms/form.h"
#include "forms/hprop.h"
#include "forms/kv_button.h"
#include "forms/picture_box.h"
#include "frame/startup.h"
#include "timeline/editor.h"
#include "timeline/painters.h"
#include "timeline/raised_flag.h"

namespace wex {
namespace {

// Effect entries carry this many leading characters of indentation, which are cut off before the
// name is stored.
constexpr int kIndent = 4;

// An entry not found in the catalogue gets the default pointer.
MousePointer pointerFor(const std::string& EffectName) {
    const CatalogueEntry* entry = findEffect(EffectName);
    switch (entry ? entry->pointer : PreviewPointer::Default) {
        case PreviewPointer::Picker:
            return MousePointer::Custom;
        case PreviewPointer::SizeAll:
            return MousePointer::SizeAll;
        case PreviewPointer::Default:
            break;
    }
    return MousePointer::Default;
}

}  // namespace

EffectPanel::EffectPanel(Editor& editor, Services& services, Form& window,
                         const EffectPanelControls& controls)
    : editor_(editor), services_(services), window_(window), c_(controls) {
    for (const CatalogueEntry& e : effectCatalogue())
        c_.effectList->addItem(QString::fromUtf8(e.text.data(), static_cast<int>(e.text.size())));
    // Turns a member-function pointer into a slot that calls it through runGuarded, so the list
    // and Reset handlers share one wrapper.
    const auto guarded = [this](auto handler) {
        return [this, handler] { runGuarded(services_, [this, handler] { (this->*handler)(); }); };
    };
    connect(c_.effectList, &ListBox::Click, this, guarded(&EffectPanel::EffectListClick));
    connect(c_.effectList, &ListBox::MouseDown, this, guarded(&EffectPanel::EffectListMouseDown));
    connect(c_.reset, &kv_button::Click, this, guarded(&EffectPanel::Reset));
    for (int k = 0; k < kSlotCount; ++k) {
        connect(c_.sliders[k], &HProp::Change, this,
                [this, k] { runGuarded(services_, [this, k] { sliderChanged(k); }); });
        // Scroll only rewrites the readout, so it is connected without the guard.
        connect(c_.sliders[k], &HProp::Scroll, this, [this, k] { showReadout(k); });
    }
}

void EffectPanel::EffectListClick() {
    const int index = c_.effectList->currentRow();
    if (index < 0) return;
    const QString entry = c_.effectList->itemText(index);
    // The header row is not configured; the selection moves to the row after it and the handler
    // ends.
    if (isGroupHeader(entry.toStdString())) {
        c_.effectList->setListIndex(index + 1);
        return;
    }
    editor_.EffectName = entry.mid(kIndent).toStdString();
    // ResettingSliders is 255 only while Reset runs, which is how Reset keeps the keys.
    if (editor_.ResettingSliders != 255) emit ClearKeys();
    {
        // While SuppressPreview is raised, each Change that setValue raises only updates its
        // readout. The preview then runs once, after this block ends.
        timeline::RaisedFlag suppress(editor_.SuppressPreview);
        for (int k = 0; k < kSlotCount; ++k) {
            // Every slot is hidden first, so slots the new effect does not use stay hidden;
            // Setuptool shows only the ones it configures.
            c_.sliders[k]->hide();
            c_.captions[k]->hide();
            c_.readouts[k]->setCaption(QString());
        }
        Setuptool();
    }
    DoPreviewFrame();
    c_.preview->setMousePointer(pointerFor(editor_.EffectName));
}

void EffectPanel::EffectListMouseDown() {
    const int index = c_.effectList->currentRow();
    if (index >= 0 && isGroupHeader(c_.effectList->itemText(index).toStdString()))
        c_.effectList->setListIndex(index + 1);
}

void EffectPanel::Setuptool() {
    const CatalogueEntry* entry = findEffect(editor_.EffectName);
    if (!entry) return;
    // Stops at the first unused slot, or after kConfiguredSlots.
    for (int k = 0; k < kConfiguredSlots && entry->params[k].used(); ++k) {
        const SlotSetup& param = entry->params[k];
        HProp* slider = c_.sliders[k];
        slider->setValue(param.value);
        if (param.order == RangeOrder::MaxFirst) {
            slider->setMax(param.max);
            slider->setMin(param.min);
        } else {
            slider->setMin(param.min);
            slider->setMax(param.max);
        }
        c_.captions[k]->setCaption(
            QString::fromUtf8(param.caption.data(), static_cast<int>(param.caption.size())));
        slider->show();
        c_.captions[k]->show();
        // A slider that already held the effect's value raises no Change,
        // which would leave its readout blank.
        showReadout(k);
    }
}

void EffectPanel::Reset() {
    timeline::RaisedFlag resetting(editor_.ResettingSliders);
    EffectListClick();
}

Slots EffectPanel::sliderValues() const {
    Slots v{};
    for (int k = 0; k < kSlotCount; ++k)
        v[k] = static_cast<float>(c_.sliders[k]->value());
    return v;
}

QString EffectPanel::selectedEntry() const {
    return c_.effectList->itemText(c_.effectList->currentRow());
}

void EffectPanel::DoPreviewFrame() {
    previewFrameWith(sliderValues());
}

void EffectPanel::previewFrameWith(const Slots& values) {
    // Passes the list entry's full text, not EffectName. The callback shows progress captions in
    // the window's title.
    ProccessFrame(editor_.store, editor_.effects, selectedEntry().toStdString(), values,
                  [this](const std::string& caption) {
                      window_.setCaption(QString::fromStdString(caption));
                  });
    ShowThumb();
}

void EffectPanel::ShowThumb() {
    const FrameStore& s = editor_.store;
    wex::ShowThumb(viewOf(*c_.preview), s.ResultPlanes, s.BrushPlanes.a, s.BrushWidth,
                   s.BrushHeight);
    c_.preview->imageChanged();
    c_.preview->Refresh();
    emit PreviewShown();
}

void EffectPanel::sliderChanged(int slot) {
    showReadout(slot);
    // Readouts always follow, but a value the program sets itself never previews.
    if (editor_.SuppressPreview != 255) DoPreviewFrame();
}

void EffectPanel::showReadout(int slot) {
    c_.readouts[slot]->setCaption(QString::number(c_.sliders[slot]->value()));
}

}  // namespace wex
