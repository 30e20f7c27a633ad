// Reading and writing light-effect settings files (.lfs, described in docs/lfs.md).
//
// Reading never throws and never trusts the file: anything it cannot take as
// written (a wrong version, an unknown layer or setting, a value of the wrong
// type or out of range, a file too large) refuses the whole file with a reason
// that names the line. Settings a layer leaves out keep their defaults.
#pragma once

#include "halo/layers.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace wex::halo {

inline constexpr int kLfsVersion = 1;
inline constexpr size_t kMaxLfsBytes = 1 << 20;
inline constexpr size_t kMaxLayers = 64;

struct LfsResult {
    std::optional<LightEffect> effect;  // set when the text was accepted
    std::string error;                  // why it was refused, otherwise empty
};

LfsResult parseLfs(std::string_view text);
LfsResult loadLfs(const std::filesystem::path& path);

// One setting's value as written after "key = ", and back. parseSetting
// returns why the text was refused, or an empty text with `value` set.
std::string settingText(const FieldSpec& field, const std::vector<double>& value);
std::string parseSetting(const FieldSpec& field, std::string_view text, std::vector<double>& value);

// The text of a file that parseLfs reads back as the same effect. Every
// setting is written, so a file records the defaults it was made with.
std::string writeLfs(const LightEffect& effect);

// Writes through a temporary file in the same folder, so a failed save never
// leaves a half-written file behind. Returns why it failed, or an empty text.
std::string saveLfs(const LightEffect& effect, const std::filesystem::path& path);

}  // namespace wex::halo
