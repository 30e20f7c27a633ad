// "ForceField": the force-field generator's panel. The four fields of the
// host's picture are made before the window exists; the panel hands the
// chosen one to the host's particle system with two strengths, and can free
// it. Every choice takes effect at once.
#pragma once

#include <QString>
#include <array>

#include "forcefield/force_field.h"
#include "frame/plugin_window.h"

namespace wex {

class HProp;
class kv_button;
class Label;
class SeparatorLine;

// The text of the "Help..." button's message.
QString forceFieldHelp();

class ForceFieldWindow : public PluginWindow {
    Q_OBJECT
  public:
    enum Mode { Contour, Slope, Hue, Value };

    ForceFieldWindow(HostObject& host, Services& services, forcefield::ForceFields fields);

    // Encodes the field as two byte planes and hands it over, then the
    // settings.
    void SendForceField(const forcefield::VectorField& field);
    // Hands over the power (Power slider / 10) and the drag (Force drag
    // slider / 100).
    void SendSettings();

    // The settings form of theming: the host's stored interface settings,
    // not its pens. The panel never calls it itself; the host may.
    void PrefsCallback(Form& form) override;

    kv_button* modeButton(Mode mode) const { return modes_[mode].button; }
    HProp* powerSlider() const { return power_; }
    HProp* dragSlider() const { return drag_; }
    // The power and the drag as the host is given them, beside their sliders.
    Label* powerReadout() const { return readouts_[0]; }
    Label* dragReadout() const { return readouts_[1]; }
    kv_button* freeButton() const { return free_; }
    kv_button* helpButton() const { return help_; }

  protected:
    // Colours the window from the host's pens, then hands over the Contour
    // field, whose button is on at start.
    void onLoad() override;

  private:
    struct ModeChoice {
        kv_button* button;
        const forcefield::VectorField* field;
    };

    void colourFromPens();
    void choose(Mode mode);
    void showSettings();
    float power() const;  // the sliders' values as the host takes them
    float drag() const;

    forcefield::ForceFields fields_;
    std::array<ModeChoice, 4> modes_;
    std::array<Label*, 3> labels_;
    std::array<Label*, 2> readouts_;
    std::array<SeparatorLine*, 2> lines_;
    HProp* power_;
    HProp* drag_;
    kv_button* free_;
    kv_button* help_;
};

// Start-up: fetches the picture, makes the four fields under the hourglass,
// then hands the window to the host.
bool startDriftmap(HostObject& host, Services& services);

}  // namespace wex
