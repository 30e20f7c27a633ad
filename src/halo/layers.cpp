/*
 * Builds the single table of layer kinds and their settings, checks values against it, and gives
 * typed reads of a layer's flat number lists. The table is built once, on the first layerKinds()
 * call, and kindSpec() picks an entry by the enum's position, so the table must list kinds in
 * LayerKind order. Layer values are matched to settings by position: makeLayer() fills them from
 * the fallbacks in table order, and Layer::value() finds a key's position with fieldIndex().
 * ColourRamp samples its stops once into a fixed table, so at() is a plain lookup.
 */
#include "halo/layers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace wex::halo {
namespace {

// The largest value a signed 32-bit integer holds, used as the seed's upper bound.
constexpr double kMaxSeed = 2147483647;

// Wraps the single default into a one-number list, the form every value takes.
FieldSpec number(std::string key, double fallback, double min, double max, std::string help) {
    return {std::move(key), FieldType::Number, min, max, {fallback}, std::move(help)};
}

FieldSpec whole(std::string key, double fallback, double min, double max, std::string help) {
    return {std::move(key), FieldType::Whole, min, max, {fallback}, std::move(help)};
}

// Each coordinate of the centre is limited to -2..2.
FieldSpec centre() {
    return {"centre", FieldType::Point, -2,
            2,        {0, 0},           "middle of the layer (0 0 = picture middle)"};
}

// The 0..255 range stored here is not what checkValue uses; colours are checked by
// checkColourBytes.
FieldSpec colour(std::vector<double> fallback) {
    return {"colour", FieldType::Colour, 0, 255, std::move(fallback), "red green blue, 0..255"};
}

// Ramp limits are fixed in checkRamp, so the 0..1 stored here is informational.
FieldSpec ramp(std::vector<double> fallback, std::string help) {
    return {"ramp", FieldType::Ramp, 0, 1, std::move(fallback), std::move(help)};
}

FieldSpec intensity(double fallback) {
    return number("intensity", fallback, 0, 20,
                  "brightness; above 1 the middle burns out to white");
}

FieldSpec seed() {
    return whole("seed", 1, 0, kMaxSeed, "picks one of many random variations");
}

FieldSpec aspect() {
    return number("aspect", 1, 0.05, 20, "height over width of the shape before it is turned");
}

FieldSpec angle(std::string help) {
    return number("angle", 0, -360, 360, std::move(help));
}

FieldSpec turn() {
    return number("turn", 0, -3600, 3600, "degrees turned over one animation cycle");
}

FieldSpec twinkle() {
    return number("twinkle", 0, 0, 1, "how deeply brightness flickers when animated");
}

// Rays and streaks share one list of settings and differ only in the defaults for count, length
// and spread.
std::vector<FieldSpec> rayFields(double count, double length, double spread) {
    return {
        centre(),
        colour({255, 255, 255}),
        whole("count", count, 1, 256, "number of rays"),
        number("length", length, 0.01, 4, "length of the longest ray"),
        number("width", 0.02, 0.0005, 1, "width where the ray starts"),
        number("taper", 0.6, 0, 1, "how much narrower the tip is (1 = a point)"),
        number("spread", spread, 0, 360, "arc over which the rays are laid out"),
        angle("direction of the first ray, or the middle of the arc"),
        number("randomness", 0, 0, 1, "scatter of the rays' directions, lengths and brightness"),
        seed(),
        intensity(1),
        number("falloff", 1.5, 0.1, 20, "how fast a ray fades toward its tip"),
        turn(),
        twinkle()};
}

// The order of entries must match LayerKind's, since kindSpec() indexes this list by the enum
// value without searching.
std::vector<KindSpec> buildKinds() {
    return {
        {LayerKind::Glow,
         "glow",
         "a round or oval glow fading from its middle",
         {centre(), colour({255, 255, 255}), number("radius", 0.5, 0.001, 4, "where the glow ends"),
          intensity(1),
          number("falloff", 2, 0.1, 40, "steepness: high values give a hot point with a wide halo"),
          aspect(), angle("direction of the oval's long axis")}},
        {LayerKind::Ring,
         "ring",
         "a soft ring, optionally broken into clumps",
         {centre(), colour({255, 255, 255}),
          number("radius", 0.5, 0, 4, "radius of the ring's crest"),
          number("width", 0.03, 0.001, 2, "thickness of the ring"), intensity(1),
          number("clumps", 0, 0, 1, "how unevenly light is spread around the ring"), seed(),
          aspect(), angle("direction of the oval's long axis"), turn()}},
        {LayerKind::Rays, "rays", "spikes shooting out from a point", rayFields(8, 0.9, 360)},
        {LayerKind::Streaks, "streaks", "lines through a point, reaching out to both sides",
         rayFields(1, 1.5, 180)},
        {LayerKind::Stars,
         "stars",
         "a field or cluster of small stars",
         {centre(), number("radius", 1.5, 0.01, 4, "stars lie within this distance of the centre"),
          number("density", 60, 0, 20000, "stars per square of 2 x 2 units"),
          number("size_min", 0.004, 0.0005, 0.5, "radius of the smallest stars"),
          number("size_max", 0.02, 0.0005, 0.5, "radius of the largest stars"),
          number("concentration", 0, 0, 1, "0 spreads stars evenly, 1 crowds them to the centre"),
          colour({255, 255, 255}),
          number("scatter", 0.5, 0, 1, "how far star colours stray toward blue and orange"),
          intensity(1), number("spikes", 0, 0, 1, "cross-shaped spikes on the larger stars"),
          twinkle(), seed()}},
        {LayerKind::Nebula,
         "nebula",
         "billowing clouds of fractal noise coloured through a ramp",
         {centre(), number("radius", 0.9, 0.01, 4, "where the clouds end"),
          number("falloff", 1.5, 0.1, 20, "how fast the clouds thin out toward the radius"),
          aspect(), angle("direction of the cloud's long axis"),
          number("scale", 0.5, 0.01, 10, "size of the largest cloud features"),
          whole("octaves", 5, 1, 8, "layers of ever finer detail"),
          number("roughness", 0.5, 0.1, 0.9, "strength of each finer layer of detail"),
          number("warp", 0.5, 0, 3, "how much the clouds are stirred into wisps"),
          number("density", 0.6, 0, 1, "how much of the area the clouds cover"), intensity(1),
          ramp({0, 0, 0, 0, 0.35, 90, 20, 110, 0.7, 220, 90, 150, 1, 255, 230, 240},
               "colours from the thinnest (0) to the densest (1) clouds"),
          seed()}},
        {LayerKind::Spiral,
         "spiral",
         "the winding arms of a spiral galaxy",
         {centre(), number("radius", 0.9, 0.01, 4, "where the arms end"),
          whole("arms", 2, 1, 8, "number of arms"),
          number("twist", 1, -4, 4, "turns an arm makes from the middle to the rim"),
          number("width", 0.35, 0.02, 1, "width of an arm, as a share of the gap between arms"),
          number("haze", 0.15, 0, 1, "light between the arms"),
          number("falloff", 1.2, 0.1, 20, "how fast the arms fade toward the rim"), aspect(),
          angle("direction of the disc's long axis"),
          number("clumps", 0.5, 0, 1, "how much the arms break into knots and dust lanes"),
          number("scale", 0.15, 0.01, 10, "size of the knots"),
          ramp({0, 255, 230, 180, 0.4, 200, 200, 255, 1, 90, 120, 255},
               "colours from the middle (0) to the rim (1)"),
          intensity(1), seed(), turn()}},
    };
}

// formatNumber keeps the bounds short, for example "radius must lie between 0.001 and 4".
std::string describeRange(const FieldSpec& f) {
    return f.key + " must lie between " + formatNumber(f.min) + " and " + formatNumber(f.max);
}

// The count is checked first: a centre given three numbers gets "centre needs 2 numbers". NaN and
// infinities fail the range test, and the range is checked before wholeness, so 2.5 for count
// reports "count must be a whole number" while 300 reports the range.
std::string checkNumbers(const FieldSpec& f, const std::vector<double>& v, size_t count) {
    if (v.size() != count)
        return f.key + " needs " + std::to_string(count) + (count == 1 ? " number" : " numbers");
    for (double x : v) {
        if (!std::isfinite(x) || x < f.min || x > f.max) return describeRange(f);
        if (f.type == FieldType::Whole && x != std::floor(x))
            return f.key + " must be a whole number";
    }
    return {};
}

// Reads three numbers at rgb, which the caller must have. The negated range test also refuses NaN,
// since every comparison with NaN is false.
std::string checkColourBytes(const std::string& key, const double* rgb) {
    for (int i = 0; i < 3; ++i)
        if (!(rgb[i] >= 0 && rgb[i] <= 255) || rgb[i] != std::floor(rgb[i]))
            return key + ": colour parts must be whole numbers from 0 to 255";
    return {};
}

// Between 4 and 64 numbers, in fours, allows 1 to 16 stops. Positions must lie in 0..1 and never
// fall; equal neighbours pass, so stops at 0.5 then 0.3 are refused but 0.5 then 0.5 are not.
std::string checkRamp(const FieldSpec& f, const std::vector<double>& v) {
    if (v.empty() || v.size() % 4 != 0 || v.size() > 64)
        return f.key + " needs 1 to 16 stops of four numbers: position red green blue";
    for (size_t i = 0; i < v.size(); i += 4) {
        if (!(v[i] >= 0 && v[i] <= 1)) return f.key + ": stop positions must lie between 0 and 1";
        if (i > 0 && v[i] < v[i - 4]) return f.key + ": stop positions must not decrease";
        if (auto why = checkColourBytes(f.key, &v[i + 1]); !why.empty()) return why;
    }
    return {};
}

// Scales 0..255 to 0..1 per channel.
Rgb toRgb(const double* rgb) {
    return {static_cast<float>(rgb[0] / 255), static_cast<float>(rgb[1] / 255),
            static_cast<float>(rgb[2] / 255)};
}

}  // namespace

// to_chars with no format gives the shortest text that reads back as the same double; 32 bytes is
// more than that text ever needs.
std::string formatNumber(double v) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    return std::string(buffer, end);
}

const std::vector<KindSpec>& layerKinds() {
    // A function-local static is built once, even with concurrent first callers.
    static const std::vector<KindSpec> kinds = buildKinds();
    return kinds;
}

const KindSpec& kindSpec(LayerKind kind) {
    // No bounds check: the cast relies on the table holding every kind in enum order.
    return layerKinds()[static_cast<size_t>(kind)];
}

// Linear search by section name; an unknown name gives nullptr.
const KindSpec* findKind(std::string_view name) {
    for (const auto& k : layerKinds())
        if (k.name == name) return &k;
    return nullptr;
}

int fieldIndex(const KindSpec& kind, std::string_view key) {
    for (size_t i = 0; i < kind.fields.size(); ++i)
        if (kind.fields[i].key == key) return static_cast<int>(i);
    return -1;
}

// Every type returns inside the switch; the final return is reached only by a value outside the
// enum.
std::string checkValue(const FieldSpec& field, const std::vector<double>& value) {
    switch (field.type) {
        case FieldType::Number:
        case FieldType::Whole:
            return checkNumbers(field, value, 1);
        case FieldType::Point:
            return checkNumbers(field, value, 2);
        case FieldType::Colour:
            if (value.size() != 3) return field.key + " needs 3 numbers: red green blue";
            return checkColourBytes(field.key, value.data());
        case FieldType::Ramp:
            return checkRamp(field, value);
    }
    return {};
}

// The table has kSteps + 1 = 257 samples and stays all black when there are no stops. For sample t
// = i / 256 the first stop strictly beyond t is found: none before it gives the first stop's
// colour, none at all gives the last stop's colour, otherwise the two stops around t are blended.
// With black at 0 and white at 1, i = 128 gives t = 0.5, w = 0.5 and grey 0.5. Since next lies
// strictly beyond t and lo does not, the divisor is never zero, even for stops sharing a position.
ColourRamp::ColourRamp(std::vector<RampStop> stops) : table_(kSteps + 1) {
    if (stops.empty()) return;
    for (int i = 0; i <= kSteps; ++i) {
        const double t = static_cast<double>(i) / kSteps;
        auto next = std::find_if(stops.begin(), stops.end(),
                                 [t](const RampStop& s) { return s.position > t; });
        if (next == stops.begin()) {
            table_[i] = next->colour;
        } else if (next == stops.end()) {
            table_[i] = stops.back().colour;
        } else {
            const RampStop& lo = *(next - 1);
            const auto w = static_cast<float>((t - lo.position) / (next->position - lo.position));
            table_[i] = {lo.colour.r + (next->colour.r - lo.colour.r) * w,
                         lo.colour.g + (next->colour.g - lo.colour.g) * w,
                         lo.colour.b + (next->colour.b - lo.colour.b) * w};
        }
    }
}

// Limits t to 0..1 (NaN goes to 0) and rounds to the nearest sample: t = 0.5 gives 128, t = 1
// gives 256, the last entry.
int ColourRamp::index(float t) {
    const float clamped = t > 0 ? (t < 1 ? t : 1) : 0;
    return static_cast<int>(clamped * kSteps + 0.5f);
}

// Throws logic_error for a key the kind lacks; otherwise returns the value at the key's table
// position.
const std::vector<double>& Layer::value(std::string_view key) const {
    const int i = fieldIndex(kindSpec(kind), key);
    if (i < 0) throw std::logic_error("no setting " + std::string(key));
    return values[static_cast<size_t>(i)];
}

// The non-const form reuses the const lookup; casting away const is sound here because this object
// is itself non-const.
std::vector<double>& Layer::value(std::string_view key) {
    return const_cast<std::vector<double>&>(std::as_const(*this).value(key));
}

double Layer::number(std::string_view key) const {
    return value(key)[0];
}

// Truncates toward zero; checked Whole values are already whole.
int64_t Layer::whole(std::string_view key) const {
    return static_cast<int64_t>(value(key)[0]);
}

// Needs at least two numbers, as a checked Point value has.
Point Layer::point(std::string_view key) const {
    const auto& v = value(key);
    return {v[0], v[1]};
}

Rgb Layer::colour(std::string_view key) const {
    return toRgb(value(key).data());
}

// Takes the numbers in fours; a trailing incomplete group is skipped because the loop needs i + 3
// inside the list.
ColourRamp Layer::ramp(std::string_view key) const {
    const auto& v = value(key);
    std::vector<RampStop> stops;
    for (size_t i = 0; i + 3 < v.size(); i += 4)
        stops.push_back({v[i], toRgb(&v[i + 1])});
    return ColourRamp(std::move(stops));
}

// One value per setting, in table order, which is what Layer::value() and the reader's positions
// rely on.
Layer makeLayer(LayerKind kind) {
    Layer layer{kind, {}};
    for (const auto& f : kindSpec(kind).fields)
        layer.values.push_back(f.fallback);
    return layer;
}

}  // namespace wex::halo
