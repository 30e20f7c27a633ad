// Small pictures and hand-built files for the formats' tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "pixels/pixels.h"

namespace wex::formats::testing {

using Bytes = std::vector<uint8_t>;

// Bytes written out one field at a time, numbers big-endian as the GIMP
// formats hold them.
class ByteBuilder {
  public:
    ByteBuilder& word(uint32_t v);
    ByteBuilder& text(std::string_view s);  // without a NUL
    ByteBuilder& bytes(std::initializer_list<uint8_t> b);
    ByteBuilder& append(const Bytes& b);
    const Bytes& done() const { return bytes_; }

  private:
    Bytes bytes_;
};

// A .gbr file laid out field by field: version 2 with the magic and spacing,
// or version 1 without them; the header size counts the name and its NUL.
Bytes gbrBytes(uint32_t version, uint32_t width, uint32_t height, uint32_t depth,
               std::string_view name, const Bytes& pixels);

// A fresh folder under the system's temporary folder, removed with its files.
class TempDir {
  public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

Bytes readAll(const std::filesystem::path& path);
void writeAll(const std::filesystem::path& path, const Bytes& bytes);

// What a call that should fail said: FormatError's reason, or
// "(no failure)" when it returned.
std::string failureOf(const std::function<void()>& call);

// Every channel of every pixel different where the size allows, spare
// column and row 0 as the host keeps them.
PlaneSet patternPlanes(int32_t width, int32_t height, uint32_t seed);
FrameStackSet patternFrames(int32_t width, int32_t height, int32_t frames, uint32_t seed);

}  // namespace wex::formats::testing
