/*
 * Implements the helpers the Starloom tests share. They are a temporary working folder seeded with
 * the repository's .lfs samples, reference renders through a fresh Halocaster, a brush in the form
 * the host keeps it, start settings for one sample, and a host wrapper that fails chosen methods.
 * SampleFolder makes its copy the process's working folder while it lives and switches back when
 * destroyed. RefusingHost checks its refused list before forwarding each host method to the model,
 * and FussyHost also resets mode and steps after creating a brush.
 */
#include "starloom_fixture.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

#include "host/model/host_model.h"

namespace wex::testing {
namespace {

// If WEX_SOURCE_DIR is unset the path becomes "/samples", and the SampleFolder constructor throws
// when that holds no samples.
QString samplesFolder() {
    return QString::fromLocal8Bit(qgetenv("WEX_SOURCE_DIR")) + "/samples";
}

// A failed render throws with the caster's error, so the test fails at once instead of comparing
// against whatever RenderResult holds.
halo::RgbPlanes renderWith(const std::function<void(halo::Halocaster&)>& set) {
    halo::Halocaster caster;
    set(caster);
    caster.Render();
    if (!caster.lastError().empty()) throw std::runtime_error(caster.lastError());
    return caster.RenderResult();
}

}  // namespace

// previous_ is taken in the initializer, before the folder is made current, so the destructor can
// restore it.
SampleFolder::SampleFolder() : previous_(QDir::currentPath()) {
    if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
    const QDir samples(samplesFolder());
    const QStringList files = samples.entryList({"*.lfs"}, QDir::Files);
    if (files.isEmpty()) throw std::runtime_error("no samples in " + samples.path().toStdString());
    for (const QString& name : files)
        QFile::copy(samples.filePath(name), dir_.filePath(name));
    QDir::setCurrent(dir_.path());
}

SampleFolder::~SampleFolder() {
    QDir::setCurrent(previous_);
}

QStringList SampleFolder::names() const {
    return QDir(dir_.path()).entryList({"*.lfs"}, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

void SampleFolder::write(const QString& name, const QByteArray& text) const {
    QFile file(dir_.filePath(name));
    // Throws unless the file opens and every byte of text is written.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        throw std::runtime_error("cannot write " + name.toStdString());
}

void SampleFolder::clear() const {
    // Removes files only; any subfolder stays.
    for (const QString& name : QDir(dir_.path()).entryList(QDir::Files))
        QFile::remove(QDir(dir_.path()).filePath(name));
}

halo::RgbPlanes renderStill(const fxbrush::EffectSettings& settings) {
    return renderWith([&](halo::Halocaster& c) { fxbrush::setStill(c, settings); });
}

halo::RgbPlanes renderFrame(const fxbrush::EffectSettings& settings, float noiseSpeed,
                            float streakSpeed, int16_t f) {
    return renderWith(
        [&](halo::Halocaster& c) { fxbrush::setFrame(c, settings, noiseSpeed, streakSpeed, f); });
}

// The brush's bounds are S, so indices run from 0 to S. The loop zeroes column S and row S in all
// four channels, which for S = 120 is 121 entries of each.
PlaneSet asHostKeepsIt(const halo::RgbPlanes& result, int32_t S) {
    PlaneSet brush = fxbrush::brushFromResult(result, S);
    for (int c = 0; c < 4; ++c)
        for (int32_t i = 0; i <= S; ++i) {
            brush.channel(c)(S, i) = 0;
            brush.channel(c)(i, S) = 0;
        }
    return brush;
}

// Only folder, file and size are set; every other field keeps the EffectSettings default.
fxbrush::EffectSettings settingsFor(const SampleFolder& folder, const QString& file, int32_t S) {
    fxbrush::EffectSettings s;
    s.folder = folder.path().toStdString();
    s.file = file.toStdString();
    s.size = S;
    return s;
}

// The HostError carries the method name and the text that the NoBrush refusal case expects as its
// message.
void RefusingHost::refuse(const char* method) const {
    if (refused.contains(QLatin1String(method)))
        throw HostError(method, "not in this version of the host");
}

// Expanded once for each host method by WEX_HOST_METHODS. Each override checks the refusal first,
// then forwards the same arguments to the model.
#define WEX_REFUSING_FORWARD(R, name, params, args) \
    R RefusingHost::name params {                   \
        refuse(#name);                              \
        return model_.name args;                    \
    }
WEX_HOST_METHODS(WEX_REFUSING_FORWARD)
#undef WEX_REFUSING_FORWARD

void FussyHost::Wex_CreateEmptyBrush(int32_t width, int32_t height) {
    // The base call comes first, so a refused creation throws before mode and steps are touched. A
    // created brush then leaves the model in Normal mode with 1 step, which the window has to
    // undo.
    RefusingHost::Wex_CreateEmptyBrush(width, height);
    model_.Wex_SetBrushMode("Normal");
    model_.Wex_SetBrushSteps(1);
}

}  // namespace wex::testing
