// What the tests of Starloom_pb share: a working folder holding the sample
// light effects, renders made the way the windows ask for them, and a host
// that can refuse any method.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "automation/host_object.h"
#include "fxbrush/fx_brush.h"

namespace wex::host {
class HostModel;
}

namespace wex::testing {

// A temporary folder filled with the repository's samples that is the
// working folder while it lives, as the host's data folder is for the
// program.
class SampleFolder {
  public:
    SampleFolder();
    ~SampleFolder();
    SampleFolder(const SampleFolder&) = delete;
    SampleFolder& operator=(const SampleFolder&) = delete;

    QString path() const { return dir_.path(); }
    // The sample names in the file list's order.
    QStringList names() const;
    void write(const QString& name, const QByteArray& text) const;
    // Empties the folder.
    void clear() const;

  private:
    QTemporaryDir dir_;
    QString previous_;
};

// The render the panel asks for with these settings, and frame f of an
// animated brush.
halo::RgbPlanes renderStill(const fxbrush::EffectSettings& settings);
halo::RgbPlanes renderFrame(const fxbrush::EffectSettings& settings, float noiseSpeed,
                            float streakSpeed, int16_t f);

// The brush the panel makes of a render of size S as the host keeps it,
// with the spare column and row cleared.
PlaneSet asHostKeepsIt(const halo::RgbPlanes& result, int32_t S);

// Settings for one file of `folder` at size S, the sliders at their start.
fxbrush::EffectSettings settingsFor(const SampleFolder& folder, const QString& file,
                                    int32_t S = fxbrush::kStartSize);

// The host model, except that the methods named in `refused` fail.
class RefusingHost : public HostObject {
  public:
    explicit RefusingHost(host::HostModel& model) : model_(model) {}

    QStringList refused;

#define WEX_REFUSING_OVERRIDE(R, name, params, args) R name params override;
    WEX_HOST_METHODS(WEX_REFUSING_OVERRIDE)
#undef WEX_REFUSING_OVERRIDE

  protected:
    host::HostModel& model_;

  private:
    void refuse(const char* method) const;
};

// A host with a habit of real ones: a new brush comes with the host's
// default mode ("Normal") and steps (1).
class FussyHost : public RefusingHost {
  public:
    using RefusingHost::RefusingHost;
    void Wex_CreateEmptyBrush(int32_t width, int32_t height) override;
};

}  // namespace wex::testing
