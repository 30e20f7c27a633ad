/*
 * Reads and writes the text settings format: a header line naming the format and its version, then
 * bracketed layer sections each followed by 'key = value' lines, with '#' starting a comment.
 * parseLfs() checks size and emptiness, drops a leading byte-order mark, splits the text into
 * lines, checks the header on the first and feeds the rest to a Reader that builds the effect. Any
 * problem is thrown as a Refusal and comes back as a message prefixed with its line number.
 * Settings a section leaves out keep their defaults, because each section starts from makeLayer().
 * writeLfs() writes every setting of every layer, and saveLfs() writes to a temporary file that is
 * then renamed over the target.
 */
#include "halo/lfs.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace wex::halo {
namespace {

// A string of blanks only trims to an empty view.
std::string_view trim(std::string_view s) {
    constexpr std::string_view kBlank = " \t\r\n";
    const auto first = s.find_first_not_of(kBlank);
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(kBlank);
    return s.substr(first, last - first + 1);
}

// Everything from the first '#' is dropped, so no value can contain '#'.
std::string_view withoutComment(std::string_view line) {
    return trim(line.substr(0, line.find('#')));
}

// A piece of the file quoted in a message: short, and printable whatever the file holds.
std::string quoted(std::string_view s) {
    // Shows at most 24 characters, turns unprintable bytes into '?', and ends with '...' when cut.
    constexpr size_t kShown = 24;
    std::string out = "'";
    for (char c : s.substr(0, kShown))
        out += (c >= 0x20 && c < 0x7f) ? c : '?';
    return out + (s.size() > kShown ? "...'" : "'");
}

// Empty pieces are skipped, so "1  2" gives two tokens and separators at either end add none.
std::vector<std::string_view> splitOn(std::string_view s, std::string_view separators) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= s.size()) {
        const auto end = std::min(s.find_first_of(separators, start), s.size());
        if (end > start) parts.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Every line, empty ones included, so that messages count lines as an editor does.
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    for (size_t start = 0; start <= text.size();) {
        const auto end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Thrown inside this file only and caught by parseSetting() and parseLfs().
struct Refusal {
    std::string why;
};

// The whole token must be consumed, so "1.5x" is not a number; from_chars also refuses a leading
// '+', and its accepted "inf" and "nan" are later refused by the range check.
double parseNumber(std::string_view token, const FieldSpec& field) {
    double v = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
    if (ec == std::errc::result_out_of_range)
        throw Refusal{field.key + ": " + quoted(token) + " is far out of range"};
    if (ec != std::errc() || end != token.data() + token.size())
        throw Refusal{field.key + ": " + quoted(token) + " is not a number"};
    return v;
}

std::vector<double> parseNumbers(std::string_view text, const FieldSpec& field) {
    std::vector<double> numbers;
    for (auto token : splitOn(text, " \t"))
        numbers.push_back(parseNumber(token, field));
    return numbers;
}

// Non-ramp values are only split on blanks here, with their count checked later by checkValue(). A
// ramp is split on commas, and each stop must hold exactly four numbers: "0 0 0 0, 1 255 255 255"
// gives eight.
std::vector<double> parseValue(std::string_view text, const FieldSpec& field) {
    if (field.type != FieldType::Ramp) return parseNumbers(text, field);
    std::vector<double> stops;
    for (auto stop : splitOn(text, ",")) {
        const auto numbers = parseNumbers(stop, field);
        if (numbers.size() != 4)
            throw Refusal{field.key + ": each stop needs four numbers: position red green blue"};
        stops.insert(stops.end(), numbers.begin(), numbers.end());
    }
    return stops;
}

std::string knownKinds() {
    std::string names;
    for (const auto& k : layerKinds())
        names += (names.empty() ? "" : ", ") + k.name;
    return names;
}

// The header must be exactly two tokens, the format name then a whole number equal to kLfsVersion;
// a trailing comment is allowed.
void checkHeader(std::string_view line) {
    const auto tokens = splitOn(withoutComment(line), " \t");
    if (tokens.size() != 2 || tokens[0] != "lfs")
        throw Refusal{"not a light-effect settings file (the first line must be 'lfs " +
                      std::to_string(kLfsVersion) + "')"};
    int version = 0;
    const auto [end, ec] =
        std::from_chars(tokens[1].data(), tokens[1].data() + tokens[1].size(), version);
    if (ec != std::errc() || end != tokens[1].data() + tokens[1].size())
        throw Refusal{"the version " + quoted(tokens[1]) + " is not a whole number"};
    if (version != kLfsVersion)
        throw Refusal{"version " + std::to_string(version) +
                      " is not supported (this renderer reads version " +
                      std::to_string(kLfsVersion) + ")"};
}

class Reader {
  public:
    // Blank and comment-only lines are skipped; a line starting with '[' opens a new layer.
    void readLine(std::string_view raw) {
        const auto line = withoutComment(raw);
        if (line.empty()) return;
        if (line.front() == '[') return startLayer(line);
        setValue(line);
    }

    LightEffect effect;

  private:
    // Blanks inside the brackets are allowed, so "[ glow ]" works; a lone "[" fails because its
    // last character is not ']'. seen_ is reset here, so a key may repeat across layers but not
    // within one.
    void startLayer(std::string_view line) {
        if (line.back() != ']') throw Refusal{"a layer line must look like [glow]"};
        const auto name = trim(line.substr(1, line.size() - 2));
        const KindSpec* kind = findKind(name);
        if (!kind)
            throw Refusal{"unknown layer " + quoted(name) + " (known: " + knownKinds() + ")"};
        if (effect.layers.size() == kMaxLayers)
            throw Refusal{"more than " + std::to_string(kMaxLayers) + " layers"};
        effect.layers.push_back(makeLayer(kind->kind));
        seen_.assign(kind->fields.size(), false);
    }

    // The key is what comes before the first '=' and the value is everything after it. A setting
    // must follow a section, name one of that kind's keys and appear once.
    void setValue(std::string_view line) {
        const auto equals = line.find('=');
        const auto key = trim(line.substr(0, equals));
        if (equals == std::string_view::npos || key.empty())
            throw Refusal{"expected 'setting = value' or a layer such as [glow], found " +
                          quoted(line)};
        if (effect.layers.empty()) throw Refusal{quoted(key) + " comes before the first layer"};
        Layer& layer = effect.layers.back();
        const KindSpec& kind = kindSpec(layer.kind);
        const int index = fieldIndex(kind, key);
        if (index < 0) throw Refusal{"[" + kind.name + "] has no setting " + quoted(key)};
        if (seen_[index]) throw Refusal{std::string(key) + " is set twice in this layer"};
        seen_[index] = true;
        const auto why =
            parseSetting(kind.fields[index], line.substr(equals + 1), layer.values[index]);
        if (!why.empty()) throw Refusal{why};
    }

    std::vector<bool> seen_;
};

// Only a mark at the very start is removed.
std::string_view withoutByteOrderMark(std::string_view text) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    return text.substr(0, kBom.size()) == kBom ? text.substr(kBom.size()) : text;
}

}  // namespace

// Ramp stops are grouped in fours separated by ", ", while every other value is one
// space-separated group: "0 0 0 0, 1 255 255 255" and "255 255 255". The output reads back through
// parseValue().
std::string settingText(const FieldSpec& field, const std::vector<double>& value) {
    const size_t group = field.type == FieldType::Ramp ? 4 : value.size();
    std::string text;
    for (size_t i = 0; i < value.size(); ++i) {
        if (i > 0) text += i % group == 0 ? ", " : " ";
        text += formatNumber(value[i]);
    }
    return text;
}

// The text is parsed and then checked, and value is left untouched on any refusal.
std::string parseSetting(const FieldSpec& field, std::string_view text,
                         std::vector<double>& value) {
    try {
        auto parsed = parseValue(trim(text), field);
        if (auto why = checkValue(field, parsed); !why.empty()) return why;
        value = std::move(parsed);
        return {};
    } catch (const Refusal& refusal) {
        return refusal.why;
    }
}

// The size is checked on the raw text before anything else. Line numbers count from 1 and include
// blank lines, so they match what a text editor shows.
LfsResult parseLfs(std::string_view text) {
    if (text.size() > kMaxLfsBytes) return {std::nullopt, "the file is larger than 1 MiB"};
    if (trim(text).empty()) return {std::nullopt, "the file is empty"};
    const auto lines = linesOf(withoutByteOrderMark(text));
    size_t lineNumber = 0;
    try {
        Reader reader;
        for (size_t i = 0; i < lines.size(); ++i) {
            lineNumber = i + 1;
            if (i == 0)
                checkHeader(lines[i]);
            else
                reader.readLine(lines[i]);
        }
        return {std::move(reader.effect), {}};
    } catch (const Refusal& refusal) {
        return {std::nullopt, "line " + std::to_string(lineNumber) + ": " + refusal.why};
    }
}

// Reads at most kMaxLfsBytes + 1 bytes, so an oversized file reaches parseLfs() as too large
// without being read in full.
LfsResult loadLfs(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return {std::nullopt, name + ": no such file"};
    if (std::filesystem::is_directory(path, ec))
        return {std::nullopt, name + ": is a folder, not a settings file"};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {std::nullopt, name + ": cannot be read (" + std::strerror(errno) + ")"};
    std::string text(kMaxLfsBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) return {std::nullopt, name + ": cannot be read"};
    // Shrinks the buffer to the bytes actually read.
    text.resize(static_cast<size_t>(in.gcount()));
    LfsResult result = parseLfs(text);
    if (!result.error.empty()) result.error = name + ": " + result.error;
    return result;
}

// A blank line precedes each section, and every setting is written even when it holds its default.
std::string writeLfs(const LightEffect& effect) {
    std::ostringstream out;
    out << "lfs " << kLfsVersion << "\n";
    for (const Layer& layer : effect.layers) {
        const KindSpec& kind = kindSpec(layer.kind);
        out << "\n[" << kind.name << "]\n";
        for (size_t i = 0; i < kind.fields.size(); ++i) {
            out << kind.fields[i].key << " = " << settingText(kind.fields[i], layer.values[i])
                << "\n";
        }
    }
    return out.str();
}

// Writes "<path>.saving" first and renames it over the target, so a failed write leaves the old
// file as it was; the temporary file is removed on failure.
std::string saveLfs(const LightEffect& effect, const std::filesystem::path& path) {
    const std::string text = writeLfs(effect);
    auto temporary = path;
    temporary += ".saving";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return "cannot write " + path.string() + " (" + std::strerror(errno) + ")";
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        // close() sets the stream's failbit when flushing fails, so this also catches errors that
        // only surface at close.
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return "cannot write " + path.string();
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return "cannot write " + path.string() + " (" + ec.message() + ")";
    }
    return {};
}

}  // namespace wex::halo
