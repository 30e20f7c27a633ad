/*
 * Builds the inputs the format tests share. ByteBuilder appends big-endian words, raw text and
 * bytes to one buffer, and gbrBytes uses it to lay out brush files by hand. TempDir makes a
 * scratch folder and removes it when it goes out of scope, and readAll and writeAll move whole
 * files in and out of it. failureOf turns a FormatError into its message. patternPlanes and
 * patternFrames fill pictures from a seeded byte sequence, so every run sees the same pixels.
 */
#include "format_fixtures.h"

#include "formats/format_error.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace wex::formats::testing {

ByteBuilder& ByteBuilder::word(uint32_t v) {
    // Shifts 24, 16, 8 and 0 write the most significant byte first, so 31 becomes 00 00 00 1F.
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes_.push_back(static_cast<uint8_t>(v >> shift));
    return *this;
}

ByteBuilder& ByteBuilder::text(std::string_view s) {
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    return *this;
}

ByteBuilder& ByteBuilder::bytes(std::initializer_list<uint8_t> b) {
    bytes_.insert(bytes_.end(), b.begin(), b.end());
    return *this;
}

ByteBuilder& ByteBuilder::append(const Bytes& b) {
    bytes_.insert(bytes_.end(), b.begin(), b.end());
    return *this;
}

Bytes gbrBytes(uint32_t version, uint32_t width, uint32_t height, uint32_t depth,
               std::string_view name, const Bytes& pixels) {
    // Version 1 has five words (20 bytes). Any other version, such as 3 in the refusal tests, gets
    // the version 2 layout, which adds "GIMP" and a spacing word (28 bytes).
    const uint32_t fixed = version == 1 ? 20 : 28;
    ByteBuilder b;
    // The header size counts the name and its NUL, so version 2 with the name "ab" gives 28 + 2 +
    // 1 = 31.
    b.word(fixed + static_cast<uint32_t>(name.size()) + 1).word(version).word(width).word(height);
    b.word(depth);
    if (version != 1) b.text("GIMP").word(10);
    b.text(name).bytes({0}).append(pixels);
    return b.done();
}

TempDir::TempDir() {
    std::string name = (std::filesystem::temp_directory_path() / "wex-formats-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so it needs the string's own writable buffer;
    // afterwards name holds the folder it really made.
    if (!::mkdtemp(name.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = name;
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

Bytes readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty Bytes rather than an error.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Only FormatError is caught; any other exception still reaches the test.
std::string failureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const FormatError& e) {
        return e.what();
    }
    return "(no failure)";
}

namespace {

// A small linear congruential sequence: the same pictures on every run.
uint8_t nextByte(uint32_t& state) {
    // Unsigned arithmetic wraps modulo 2^32. The top byte is taken because the low bits of such a
    // sequence repeat with short periods.
    state = state * 1664525u + 1013904223u;
    return static_cast<uint8_t>(state >> 24);
}

}  // namespace

PlaneSet patternPlanes(int32_t width, int32_t height, uint32_t seed) {
    PlaneSet p(width, height);
    // Each channel is filled as a whole plane before the next, so a given seed always yields the
    // same pixels only while this loop order stays as it is.
    for (int c = 0; c < 4; ++c)
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                p.channel(c)(x, y) = nextByte(seed);
    return p;
}

FrameStackSet patternFrames(int32_t width, int32_t height, int32_t frames, uint32_t seed) {
    FrameStackSet s(width, height, frames - 1);
    for (int c = 0; c < 4; ++c)
        for (int32_t f = 0; f < frames; ++f)
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x)
                    s.channel(c)(x, y, f) = nextByte(seed);
    return s;
}

}  // namespace wex::formats::testing
