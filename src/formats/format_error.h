// What every reader and writer of src/formats/ shares.
//
// Readers decode from a byte buffer that came from outside: every size in the
// bytes is checked against the bytes present and against ReadLimits before
// anything is allocated for it, and nothing is read past the end. A file that
// cannot be decoded, or a picture that cannot be written, throws FormatError
// with a reason a user can act on (the caller adds the file's name).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace wex::formats {

class FormatError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct ReadLimits {
    // Largest side of one picture or cell.
    int32_t maxSide = 16384;
    // Largest channel of an animated brush, spare column and row included.
    int64_t maxChannelBytes = int64_t{512} << 20;
};

// Checks a picture's sides against the limits; `what` names it ("the brush").
void checkSides(int64_t width, int64_t height, const ReadLimits& limits, const std::string& what);
// Checks that `frames` frames of width x height fit one channel.
void checkFrames(int64_t width, int64_t height, int64_t frames, const ReadLimits& limits);

}  // namespace wex::formats
