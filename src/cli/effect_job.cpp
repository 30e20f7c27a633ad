/*
 * Turns an effect request into a job. The effect is looked up in the catalogue, ignoring case, and
 * an unknown name gets a suggestion picked by edit distance. Sliders are built in order: the
 * catalogue defaults first, then "set" from the JSON keys file, then each --set. Keys come from
 * the file first and then from the command line. Each key is checked against the frame count and
 * added through the key table, which is then filled for every frame. EffectWorker renders one
 * frame at a time into its own store and state. Its StandaloneEffectHost serves gradients and a
 * paper bump, which are built once and shared.
 */
#include "cli/effect_job.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

#include "cli/cli_error.h"
#include "effects/process_frame.h"
#include "host/model/demo_data.h"
#include "timeline/render_run.h"

namespace wex::cli {

namespace {

// Effect entries in the catalogue are indented by this many characters. effectName strips them and
// catalogueListing restores them.
constexpr int kIndent = 4;

// Each char goes through unsigned char, because std::tolower is undefined on negative values other
// than EOF.
std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Only spaces and tabs are trimmed. A string made entirely of them becomes empty.
std::string trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return std::string(s.substr(first, last - first + 1));
}

std::string_view effectName(const CatalogueEntry& entry) {
    return entry.text.substr(kIndent);
}

// Edit distance between two names, ignoring case: the measure of "closest".
size_t distance(std::string_view a, std::string_view b) {
    const std::string x = lower(a), y = lower(b);
    // One row of the edit-distance table is kept and rewritten in place. diagonal holds the
    // previous row's value at j-1. For example, "blur" and "Blurr" give 1.
    std::vector<size_t> row(y.size() + 1);
    for (size_t j = 0; j <= y.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= x.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= y.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] != y[j - 1])});
            diagonal = above;
        }
    }
    return row[y.size()];
}

template <typename Names>
std::string closest(std::string_view typed, const Names& names) {
    std::string best;
    size_t bestDistance = SIZE_MAX;
    for (std::string_view n : names)
        if (const size_t d = distance(typed, n); d < bestDistance) {
            bestDistance = d;
            best = std::string(n);
        }
    return best;
}

std::vector<std::string_view> effectNames() {
    std::vector<std::string_view> names;
    for (const CatalogueEntry& e : effectCatalogue())
        if (!isGroupHeader(e.text)) names.push_back(effectName(e));
    return names;
}

// The whole trimmed text must parse. "12abc", "1.5", "" and out-of-range numbers all throw. The
// message quotes the text as typed.
int32_t wholeNumber(std::string_view text, const std::string& what) {
    const std::string t = trimmed(text);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || error != std::errc() || end != t.data() + t.size())
        throw usageError(what + " must be a whole number, not \"" + std::string(text) + "\"");
    return value;
}

// "SLOT=VALUE" split at its first '='.
std::pair<std::string, std::string> assignment(std::string_view text) {
    const auto eq = text.find('=');
    if (eq == std::string_view::npos)
        throw usageError("\"" + std::string(text) + "\" must be SLOT=VALUE");
    return {trimmed(text.substr(0, eq)), trimmed(text.substr(eq + 1))};
}

nlohmann::json readJson(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw fileError("cannot read " + path);
    try {
        return nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        throw fileError(path + " is not valid JSON: " + e.what());
    }
}

// Integers become plain digits. Anything else is dumped as JSON, so 2.5 becomes "2.5" and the
// string "5" keeps its quotes; wholeNumber then rejects both.
std::string numberText(const nlohmann::json& v) {
    if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
    return v.dump();
}

const std::array<Plane, 8>& hostGradients() {
    // A function-local static, built on first use, so every host shares one set of gradients.
    static const std::array<Plane, 8> gradients = host::demo::gradients();
    return gradients;
}

const Plane& hostPaper() {
    static const Plane paper = host::demo::paperBump();
    return paper;
}

}  // namespace

const CatalogueEntry& findEffectNamed(std::string_view typed) {
    // Both sides are trimmed and lowercased, so " BLUR " matches "Blur". The suggestion is
    // computed from the text as typed.
    const std::string wanted = lower(trimmed(typed));
    for (const CatalogueEntry& e : effectCatalogue())
        if (!isGroupHeader(e.text) && lower(effectName(e)) == wanted) return e;
    throw usageError("unknown effect \"" + std::string(typed) + "\"; did you mean \"" +
                     closest(typed, effectNames()) + "\"? (wexfield effect --list shows all)");
}

std::string catalogueListing() {
    std::ostringstream out;
    for (const CatalogueEntry& e : effectCatalogue()) {
        if (isGroupHeader(e.text)) {
            out << e.text << "\n";
            continue;
        }
        out << "    " << effectName(e) << "\n";
        int number = 1;
        // Slots are numbered from 1 and stop at the first unused one. Ranges print low..high
        // whichever way min and max are stored.
        for (const SlotSetup& p : e.params) {
            if (!p.used()) break;
            out << "        " << number++ << " " << p.caption << "  " << std::min(p.min, p.max)
                << ".." << std::max(p.min, p.max) << ", default " << p.value << "\n";
        }
    }
    return out.str();
}

// What resolving a request needs besides the job itself.
class RequestReader {
  public:
    RequestReader(const CatalogueEntry& entry, Report& report) : entry_(entry), report_(report) {}

    // Text that parses fully as a number is a 1-based slot index. A number out of range is an
    // error; it is never matched as a caption. Other text matches captions, ignoring case. For
    // example, "2" gives index 1.
    int slotIndex(const std::string& slot) const {
        std::vector<std::string_view> captions;
        for (int k = 0; k < kConfiguredSlots && entry_.params[k].used(); ++k)
            captions.push_back(entry_.params[k].caption);
        int32_t number = 0;
        const auto [end, error] = std::from_chars(slot.data(), slot.data() + slot.size(), number);
        if (error == std::errc() && end == slot.data() + slot.size()) {
            if (number >= 1 && number <= static_cast<int>(captions.size())) return number - 1;
        } else {
            for (size_t k = 0; k < captions.size(); ++k)
                if (lower(captions[k]) == lower(slot)) return static_cast<int>(k);
        }
        std::string known;
        for (size_t k = 0; k < captions.size(); ++k)
            known += (k ? ", " : "") + std::to_string(k + 1) + " " + std::string(captions[k]);
        throw usageError("\"" + std::string(effectName(entry_)) + "\" has no slot \"" + slot +
                         "\"" +
                         (captions.empty() ? "; it has no slots" : "; its slots are " + known));
    }

    // The value limited to the slot's range, as its slider would keep it.
    int32_t limited(int k, int32_t value) const {
        // Range ends are ordered first, since min may exceed max. With 0..100, a value of 150
        // becomes 100 and a warning is added to the report.
        const SlotSetup& p = entry_.params[k];
        const int32_t lo = std::min(p.min, p.max), hi = std::max(p.min, p.max);
        const int32_t v = std::clamp(value, lo, hi);
        if (v != value)
            warn(report_, std::string(p.caption) + " " + std::to_string(value) +
                              " is outside its range " + std::to_string(lo) + ".." +
                              std::to_string(hi) + "; using " + std::to_string(v));
        return v;
    }

    void assign(timeline::SlotSliders& sliders, const std::string& slot, const std::string& value) {
        const int k = slotIndex(slot);
        sliders[k].value = limited(k, wholeNumber(value, "the value of " + slot));
    }

  private:
    const CatalogueEntry& entry_;
    Report& report_;
};

EffectJob::EffectJob(const EffectRequest& request, int frameCount, Report& report)
    : entry_(&findEffectNamed(request.name)) {
    // The full entry text, indent included, is kept as the list entry handed to ApplyEffect.
    listEntry_ = std::string(entry_->text);
    RequestReader reader(*entry_, report);
    // Each used slot starts at its default clamped into its range, and keeps min and max for later
    // clamping.
    for (int k = 0; k < kConfiguredSlots && entry_->params[k].used(); ++k) {
        const SlotSetup& p = entry_->params[k];
        sliders_[k] = {std::clamp(p.value, std::min(p.min, p.max), std::max(p.min, p.max)), p.min,
                       p.max};
    }

    // Keys as the editor's "Create a key" makes them: every slider's value at
    // that frame, those the key names set first.
    struct KeyText {
        int frame;
        std::vector<std::pair<std::string, std::string>> values;
    };
    std::vector<KeyText> keys;
    bool spline = true;
    if (!request.keysFile.empty()) {
        const nlohmann::json doc = readJson(request.keysFile);
        const std::string where = " in " + request.keysFile;
        try {
            // Whole values, not references into temporaries: a range over
            // the items of a temporary would outlive it.
            const nlohmann::json settings = doc.is_object() ? doc : nlohmann::json::object();
            const nlohmann::json keyList =
                doc.is_array() ? doc : settings.value("keys", nlohmann::json::array());
            const nlohmann::json sets = settings.value("set", nlohmann::json::object());
            spline = settings.value("spline", true);
            // File values are applied before the command-line --set values, so the command line
            // wins for a slot set in both places.
            for (const auto& [slot, value] : sets.items())
                reader.assign(sliders_, slot, numberText(value));
            for (const nlohmann::json& key : keyList) {
                // Each key needs an integer "frame". A missing or wrong one raises a JSON
                // exception, which is reported below as a file error.
                KeyText k{key.at("frame").get<int>(), {}};
                for (const auto& [slot, value] : key.items())
                    if (slot != "frame") k.values.emplace_back(slot, numberText(value));
                keys.push_back(std::move(k));
            }
        } catch (const nlohmann::json::exception& e) {
            throw fileError("unexpected content" + where + ": " + e.what());
        }
    }
    for (const std::string& set : request.sets) {
        const auto [slot, value] = assignment(set);
        reader.assign(sliders_, slot, value);
    }
    // For example, "12:Size=3,Angle=40" gives frame 12 with two assignments. Blank items are
    // skipped, so a trailing comma is allowed.
    for (const std::string& text : request.keys) {
        const auto colon = text.find(':');
        if (colon == std::string::npos)
            throw usageError("a key is FRAME:SLOT=VALUE,..., not \"" + text + "\"");
        KeyText k{wholeNumber(std::string_view(text).substr(0, colon), "a key's frame"), {}};
        std::stringstream values(text.substr(colon + 1));
        for (std::string item; std::getline(values, item, ',');)
            if (!trimmed(item).empty()) k.values.push_back(assignment(item));
        keys.push_back(std::move(k));
    }
    // The command line's spline choice overrides the file's.
    if (request.spline) spline = *request.spline;

    keys_.SplineSmoothing = spline;
    for (const KeyText& k : keys) {
        // Key frames are 1-based, from 1 to frameCount. They are converted to a zero-based index
        // for the key table.
        if (k.frame < 1 || k.frame > frameCount)
            throw usageError("a key at frame " + std::to_string(k.frame) +
                             " lies outside the frames 1 to " + std::to_string(frameCount));
        timeline::KeyInputs in{sliders_, frameCount, k.frame - 1};
        // A key's slot names and values are checked only here, after all --set values are applied.
        for (const auto& [slot, value] : k.values)
            reader.assign(in.sliders, slot, value);
        keys_.createKeyClick(in);
    }
    // The render fills the table anew from the keys with the sliders it has.
    keys_.FillArray(sliders_, frameCount);
}

std::string EffectJob::name() const {
    return std::string(effectName(*entry_));
}

bool EffectJob::sequential() const {
    return dependsOnEarlierFrames(name());
}

// The frame's slots come from the filled key table together with the base sliders.
Slots EffectJob::slotsFor(int frame) const {
    return timeline::keyedSlots(keys_.FrameSlotValues, sliders_, frame);
}

Slots EffectJob::sliderSlots() const {
    Slots v{};
    // All kSlotCount sliders are converted to floats for the preview.
    for (int k = 0; k < kSlotCount; ++k)
        v[k] = static_cast<float>(sliders_[k].value);
    return v;
}

StandaloneEffectHost::StandaloneEffectHost(int32_t width, int32_t height)
    : width_(width), height_(height), gradients_(hostGradients()), paper_(hostPaper()) {}

Plane StandaloneEffectHost::gradient(int16_t index) {
    // Any index outside the 8 gradients throws std::out_of_range.
    if (index < 0 || index >= static_cast<int16_t>(gradients_.size()))
        throw std::out_of_range("no gradient " + std::to_string(index) + ": there are 0 to 7");
    return gradients_[static_cast<size_t>(index)];
}

EffectWorker::EffectWorker(int32_t width, int32_t height, int frameCount) : host_(width, height) {
    store_.BrushWidth = width;
    store_.BrushHeight = height;
    store_.FrameCount = frameCount;
    store_.BrushPlanes = PlaneSet(width, height);
    store_.ResultPlanes = PlaneSet(width, height);
    // The state points at this worker's own host. The pointer stays valid only while the worker
    // keeps its address; runEffect holds each worker in a unique_ptr.
    state_.host = &host_;
}

PlaneSet EffectWorker::render(const EffectJob& job, int frame, PlaneSet&& source) {
    store_.BrushPlanes = std::move(source);
    store_.CurrentFrame = frame;
    // Both flags are raised for this ApplyEffect call only, then reset to their defaults after it.
    state_.flags.KeyRenderFlag = 255;
    state_.flags.SnowRenderFlag = 255;
    ApplyEffect(store_, state_, job.listEntry(), job.slotsFor(frame));
    state_.flags = RenderFlags{};
    // The result is moved out, which leaves ResultPlanes moved-from until the next ApplyEffect
    // fills it.
    return std::move(store_.ResultPlanes);
}

void EffectWorker::preview(const EffectJob& job, PlaneSet&& firstFrame) {
    store_.BrushPlanes = std::move(firstFrame);
    store_.CurrentFrame = 0;
    // Runs frame 0 with the plain slider values instead of keyed ones, and keeps the result in the
    // store rather than returning it.
    ApplyEffect(store_, state_, job.listEntry(), job.sliderSlots());
}

}  // namespace wex::cli
