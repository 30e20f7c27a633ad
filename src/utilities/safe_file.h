// Replacing a file's whole content without ever leaving it half written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wex {

// Writes bytes to a new file in the target's folder, flushes it to disk and
// renames it over the target, so the target is either the old file or the
// complete new one. An existing target's permissions are kept; a target the
// user may not write (or that nobody may write) is refused. Returns an
// empty string on success, otherwise a sentence naming the path and the
// reason; the temporary file is removed on failure.
std::string replaceFileContent(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace wex
