// Whole files in and out, for the formats' byte buffers.
//
// A file is written beside its final name and renamed over it only when every
// byte is on disk, so a failed write leaves either the old file or none, never
// a half-written one. Failures throw FileError, whose reason names the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "formats/format_error.h"

namespace wex::formats {

class FileError : public FormatError {
  public:
    using FormatError::FormatError;
};

// Refuses files larger than maxBytes before reading them.
std::vector<uint8_t> readFileBytes(const std::filesystem::path& path, uint64_t maxBytes);
void writeFileBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes);
void writeFileText(const std::filesystem::path& path, std::string_view text);

}  // namespace wex::formats
