// The layers a light effect is made of, and every setting each layer has.
//
// One table (layerKinds()) declares each kind of layer with its settings:
// key, type, range and default. The .lfs reader and writer, the renderer and
// the editor all work from that table, so a setting is declared exactly once.
//
// Geometry shared by all layers: positions and lengths are in "units" of half
// the picture's smaller side, measured from the picture's middle, x to the
// right and y down. A glow of radius 1 in a square picture touches its edges,
// whatever the picture's size in pixels. Angles are in degrees, clockwise
// from the positive x axis (y points down).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wex::halo {

enum class LayerKind { Glow, Ring, Rays, Streaks, Stars, Nebula, Spiral };

// How a setting is written and how many numbers it holds.
enum class FieldType {
    Number,  // one decimal number
    Whole,   // one whole number
    Point,   // two numbers: x y
    Colour,  // three whole numbers 0..255: red green blue
    Ramp,    // 1..16 stops "position red green blue", comma separated, positions rising in 0..1
};

struct FieldSpec {
    std::string key;
    FieldType type;
    double min;  // for Number, Whole, Point: each number; ignored for Colour and Ramp
    double max;
    std::vector<double> fallback;  // the value when a file leaves the setting out
    std::string help;              // one line for the editor and the format's documentation
};

struct KindSpec {
    LayerKind kind;
    std::string name;  // the section name in a file: [glow]
    std::string help;
    std::vector<FieldSpec> fields;
};

const std::vector<KindSpec>& layerKinds();
const KindSpec& kindSpec(LayerKind kind);
// The kind named by a section, or nullptr.
const KindSpec* findKind(std::string_view name);

struct Rgb {
    float r = 0, g = 0, b = 0;
};

struct Point {
    double x = 0, y = 0;
};

struct RampStop {
    double position;
    Rgb colour;  // 0..1 per channel
};

// A colour ramp sampled at 0..1; between stops colours are blended linearly,
// outside them the nearest stop's colour holds.
class ColourRamp {
  public:
    explicit ColourRamp(std::vector<RampStop> stops);
    Rgb at(float t) const { return table_[index(t)]; }

  private:
    static constexpr int kSteps = 256;
    static int index(float t);
    std::vector<Rgb> table_;
};

// One layer: its kind and one value per setting of that kind, in table order.
// A value is the flat list of its numbers (a colour is three 0..255 numbers,
// a ramp four numbers per stop).
struct Layer {
    LayerKind kind = LayerKind::Glow;
    std::vector<std::vector<double>> values;

    // Typed reads for the renderer; the key must be one of the kind's settings.
    double number(std::string_view key) const;
    int64_t whole(std::string_view key) const;
    Point point(std::string_view key) const;
    Rgb colour(std::string_view key) const;  // 0..1 per channel
    ColourRamp ramp(std::string_view key) const;

    const std::vector<double>& value(std::string_view key) const;
    std::vector<double>& value(std::string_view key);

    bool operator==(const Layer&) const = default;
};

// A layer of the given kind with every setting at its default.
Layer makeLayer(LayerKind kind);

// Index of a setting within its kind's table, or -1.
int fieldIndex(const KindSpec& kind, std::string_view key);

// The shortest text that reads back as exactly v.
std::string formatNumber(double v);

// Why a value does not fit its setting, or an empty text when it does.
std::string checkValue(const FieldSpec& field, const std::vector<double>& value);

// A light effect: its layers, composited additively over black in file order.
struct LightEffect {
    std::vector<Layer> layers;
    bool operator==(const LightEffect&) const = default;
};

}  // namespace wex::halo
