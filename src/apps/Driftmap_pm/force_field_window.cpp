/*
 * Drives the force-field panel. startDriftmap fetches the buffer's planes, builds all four vector
 * fields under a busy pointer, and hands a new self-deleting window to the host. Each mode button
 * points at one of those fields; choosing one encodes it, recreates the host's field and resends
 * the two settings. The sliders' values are scaled into power and drag for the readouts and for
 * the host, and are sent on Change. Colours come from the host's pens on load, each assignment on
 * its own, and host calls go through runGuarded.
 */
#include "apps/Driftmap_pm/force_field_window.h"

#include "forcefield/field_encoding.h"
#include "forms/colour.h"
#include "forms/controls.h"
#include "forms/hprop.h"
#include "forms/kv_button.h"
#include "forms/services.h"
#include "frame/startup.h"
#include "frame/theming.h"

namespace wex {
namespace {

using forcefield::ForceFields;
using forcefield::VectorField;

// The window's size; the separator lines run its full width.
constexpr int kWidth = 251;
constexpr int kHeight = 163;
constexpr int32_t kDesignEdge = 0x404040;

// Transparent, so the window's background, which the pens set, shows behind the text.
Label* addLabel(Form& form, const char* caption, QRect place, int alignment) {
    auto* label = form.add<Label>(caption, place, alignment);
    label->setTransparent(true);
    return label;
}

kv_button* addButton(Form& form, const char* caption, QRect place, bool toggle, const char* tip) {
    auto* button = form.add<kv_button>(caption, place);
    button->setToggle(toggle);
    // Toggles are tagged "Setting" and one-shot buttons "Action".
    button->setTag(toggle ? "Setting" : "Action");
    button->setGradient(1.1f);
    button->setHighlight(kDesignEdge);
    if (tip) button->setToolTip(tip);
    return button;
}

SeparatorLine* addLine(Form& form, int y) {
    auto* line = form.add<SeparatorLine>();
    line->setEnds(QLine(0, y, kWidth - 1, y));
    line->setBorderColor(kDesignEdge);
    return line;
}

HProp* addSlider(Form& form, int y, int value, const char* tip) {
    auto* slider = form.add<HProp>();
    slider->setGeometry(78, y, 150, 17);
    slider->setValue(value);
    slider->setGradient(1.2f);
    slider->setHighlight(kDesignEdge);
    slider->setShadow(kDesignEdge);
    slider->setToolTip(tip);
    return slider;
}

}  // namespace

QString forceFieldHelp() {
    const char* paragraphs[] = {
        "A force field is created from the image in your buffer.  It is used as a vector field "
        "that modifies the trajectory of your particles, much like objects moving through a "
        "strong breeze, or current.",
        "To use a forcefield, first start with an interesting image in your buffer.  Some images "
        "will work better than others.  A YUV plasma noise filter works will to create billowy "
        "forces.  next, run  the forcefield plugin.  It will create a forcefield from your image "
        "and keep it in memory until it is freed, or until a new buffer is created.",
        "As long as the plugin is running, you can change the forcefield from the original "
        "image.  When you close the plugin, the forcefield will stay available, but you won't be "
        "able to change it."};
    // The three paragraphs, each separated by a blank line.
    return QString(paragraphs[0]) + "\n\n" + paragraphs[1] + "\n\n" + paragraphs[2];
}

// modes_ stores addresses inside fields_, so fields_ has to be filled here, before the loop below
// takes them, and must not be reassigned afterwards.
ForceFieldWindow::ForceFieldWindow(HostObject& host, Services& services, ForceFields fields)
    : PluginWindow(host, services, WindowBorder::FixedTool, kWidth, kHeight,
                   WindowPlacement::OwnerCentre),
      fields_(std::move(fields)) {
    setCaption("ForceField");
    labels_[0] = addLabel(*this, "ForceField based on...", {14, 12, 160, 14}, Label::Left);
    const struct {
        const char* caption;
        const VectorField* field;
        const char* tip;
    } modes[] = {
        {"Contour", &fields_.ContourField,
         "Use the contour of shapes in your image as a forcefield"},
        {"Slope", &fields_.SlopeField, "Use the slope of shapes in your image as a forcefield"},
        {"Hue", &fields_.HueField, "Use the angle of the hue as a forcefield."},
        {"Value", &fields_.ValueField, "The value of the image determines the forcefield."},
    };
    // Buttons 59 wide at a 60-pixel pitch, starting at x = 6, 66, 126 and 186; the last one ends
    // at 245.
    for (int i = 0; i < 4; ++i) {
        modes_[i] = {
            addButton(*this, modes[i].caption, {6 + 60 * i, 36, 59, 19}, true, modes[i].tip),
            modes[i].field};
        // The index is captured by value; it converts to Mode because the modes table follows the
        // enum's order.
        connect(modes_[i].button, &kv_button::Click, this, [this, i] { choose(Mode(i)); });
    }
    // This only lights the button. The Contour field itself is sent in onLoad, once the window is
    // loaded.
    modes_[Contour].button->setOn(true);
    lines_ = {addLine(*this, 64), addLine(*this, 132)};
    // Right-aligned so that the text ends at x = 63, just before the sliders at 78.
    labels_[1] = addLabel(*this, "Power", {-10, 80, 73, 14}, Label::Right);
    // A start value of 10 shows and sends a power of 1.0; the drag's start value of 5 below gives
    // 0.05.
    power_ = addSlider(*this, 78, 10,
                       "This is the strength at which he forcefield effects the velocity of the "
                       "particles.");
    labels_[2] = addLabel(*this, "Force drag", {-10, 104, 73, 14}, Label::Right);
    drag_ = addSlider(*this, 102, 5,
                      "This setting forces the particle to follow the motion of the forcefield "
                      "more closely.");
    readouts_ = {addLabel(*this, "", {229, 80, 22, 14}, Label::Left),
                 addLabel(*this, "", {229, 104, 22, 14}, Label::Left)};
    // Run before the sliders are connected, so the readouts show the start values.
    showSettings();
    free_ = addButton(*this, "Free forcefield", {44, 140, 97, 17}, false, nullptr);
    help_ = addButton(*this, "Help...", {148, 140, 97, 17}, false, nullptr);

    // Only Change sends to the host; Scroll, during a drag, just updates the readouts.
    for (HProp* slider : {power_, drag_}) {
        connect(slider, &HProp::Change, this, [this] {
            showSettings();
            runGuarded(this->services(), [this] { SendSettings(); });
        });
        connect(slider, &HProp::Scroll, this, [this] { showSettings(); });
    }
    connect(free_, &kv_button::Click, this,
            [this] { runGuarded(this->services(), [this] { this->host().Wex_FreeFF(); }); });
    connect(help_, &kv_button::Click, this, [this] {
        this->services().messageBox(forceFieldHelp(), MessageKind::Information, "ForceField");
    });
}

void ForceFieldWindow::SendForceField(const VectorField& field) {
    // The busy pointer stays for the whole handover: encoding, creation and settings.
    BusyPointer busy(services());
    const forcefield::EncodedField encoded = forcefield::encodeField(field);
    // The field is created before its planes are set, and the settings follow because a new field
    // was made.
    host().Wex_CreateFF();
    host().Wex_SetFF(encoded.BX, encoded.BY);
    SendSettings();
}

float ForceFieldWindow::power() const {
    // The slider value over 10, e.g. 25 gives 2.5.
    return static_cast<float>(power_->value() / 10.0);
}

float ForceFieldWindow::drag() const {
    // The slider value over 100, e.g. 5 gives 0.05.
    return static_cast<float>(drag_->value() / 100.0);
}

void ForceFieldWindow::SendSettings() {
    // Only the first two settings carry values; the other three are always 0.
    host().Wex_SetFFSettings(power(), drag(), 0, 0, 0);
}

void ForceFieldWindow::showSettings() {
    // One decimal for the power and two for the drag, matching their divisors of 10 and 100.
    readouts_[0]->setCaption(QString::number(power(), 'f', 1));
    readouts_[1]->setCaption(QString::number(drag(), 'f', 2));
}

void ForceFieldWindow::PrefsCallback(Form& form) {
    // Uses the stored interface settings opened anew on each call, not the host's pens.
    wex::PrefsCallback(form, InterfaceSettings::read(*openInterfaceSettings()));
}

void ForceFieldWindow::onLoad() {
    colourFromPens();
    // Contour, because its button is the one lit at start.
    runGuarded(services(), [this] { SendForceField(fields_.ContourField); });
}

void ForceFieldWindow::colourFromPens() {
    // Every assignment asks for its pen anew and is skipped on its own when
    // the host or the control refuses it.
    const auto paint = [this](QObject* control, const char* property, const char* pen) {
        try {
            // Each pen is fetched on every use; any std::exception from the host or the property
            // set is swallowed, so later assignments still run.
            setControlProperty(control, property, host().Wex_GetInterfacePen(pen));
        } catch (const std::exception&) {
        }
    };
    paint(this, "BackColor", "background");
    for (HProp* slider : {power_, drag_}) {
        paint(slider, "Highlight", "outline");
        paint(slider, "Shadow", "outline");
        paint(slider, "BackColor", "background");
    }
    for (kv_button* button :
         {modes_[0].button, modes_[1].button, modes_[2].button, modes_[3].button, free_, help_}) {
        paint(button, "BackColor", "background");
        paint(button, "Highlight", "outline");
        paint(button, "Shadow", "outline");
    }
    for (SeparatorLine* line : lines_)
        paint(line, "BorderColor", "outline");
    // No pen is given for the labels' text; it follows the window's colour so
    // that it reads on a dark interface as on a light one.
    for (Label* label : {labels_[0], labels_[1], labels_[2], readouts_[0], readouts_[1]})
        label->setForeColor(bgrFromColour(captionColourOn(backColor())));
}

void ForceFieldWindow::choose(Mode mode) {
    // The four buttons act as one group: a click turns its button on, also
    // when it was on already, and hands its field over again.
    for (int i = 0; i < 4; ++i)
        modes_[i].button->setOn(i == mode);
    // The field pointer comes from modes_, so it always refers into fields_.
    runGuarded(services(), [this, mode] { SendForceField(*modes_[mode].field); });
}

bool startDriftmap(HostObject& host, Services& services) {
    // The size and the three colour planes are what BuildForceFields uses.
    const int32_t W = host.Wex_BufferWidth();
    const int32_t H = host.Wex_BufferHeight();
    const Plane R = host.Wex_GetRBuffer();
    const Plane G = host.Wex_GetGBuffer();
    const Plane B = host.Wex_GetBBuffer();
    // The picture is fetched whole, alpha and its depth included, although
    // the fields are made from its colours alone.
    host.Wex_GetABuffer();
    host.Wex_GetAlphabits();
    ForceFields fields;
    {
        // Scoped so that the busy pointer ends before the window is built.
        BusyPointer busy(services);
        fields = forcefield::BuildForceFields(W, H, R, G, B);
    }
    auto* window = new ForceFieldWindow(host, services, std::move(fields));
    // The window deletes itself when closed, so nothing else keeps or frees it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    handOver(host, *window, "ForceField", window);
    // Once the fields are built and the window is handed over, start-up reports success.
    return true;
}

}  // namespace wex
