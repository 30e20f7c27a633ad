// The jobs of the command line, one function each, on parsed options. Each
// fills a Report and throws CliError when it cannot be done; none leaves a
// half-written output behind.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "cli/effect_job.h"
#include "cli/frame_io.h"
#include "cli/report.h"

namespace wex::cli {

struct CommonOptions {
    OutputOptions output;
    std::string outputPath;
    int jobs = 1;          // frames processed at once
    bool progress = true;  // a progress bar while standard error is a terminal
};

void runEffect(const EffectRequest& request, const std::vector<std::string>& inputs,
               const CommonOptions& common, Report& report);

struct FieldOptions {
    std::string mode;  // contour, slope, hue or value
    std::string picture;
    float power = 1.0f;
    float drag = 0.05f;
    // The box a vector field fills (min x, y, z, max x, y, z); the picture's
    // size centred on the origin when not given.
    std::optional<std::array<float, 6>> bounds;
};
void runField(const FieldOptions& options, const CommonOptions& common, Report& report);

struct FeatherOptions {
    std::string brush;
    float centreX = 0.5f;  // fractions of the brush's width and height
    float centreY = 0.5f;
    int centreLevel = 255;
    int edgeLevel = 0;
    int softness = 0;
};
void runFeather(const FeatherOptions& options, const CommonOptions& common, Report& report);

struct FxOptions {
    std::string settingsFile;  // a light-effect settings file (.lfs)
    int size = 120;
    int frames = 1;  // 1: a still brush; 3 or more: an animated one
    int red = 200, green = 200, blue = 200;
    int noiseAmount = 0;
    int noiseType = 0;
    int noiseSpeed = 10;
    int streakSpeed = 10;
};
void runFx(const FxOptions& options, const CommonOptions& common, Report& report);

struct SheetOptions {
    std::string picture;
    int across = 0;
    int down = 0;
    std::optional<int> count;  // every cell when not given
};
void runSheet(const SheetOptions& options, const CommonOptions& common, Report& report);

struct RawOptions {
    std::string picture;
    std::string layout;  // rgb, rgba or argb
    bool bigEndian = false;
};
void runRaw(const RawOptions& options, const CommonOptions& common, Report& report);

}  // namespace wex::cli
