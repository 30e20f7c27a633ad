// Little-endian reading and writing for the codecs (internal).
//
// ByteReader is the only way a decoder looks at a file: every read is checked
// against the file's length and a short file throws CodecError naming the
// offset, so no decoder can read past the end. It asks its source for the
// bytes it needs, which may give more at once; a span it returns is valid
// until the next read.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/codec/image.h"

namespace wex::codec {

class ByteReader {
  public:
    explicit ByteReader(ByteSource& source) : source_(source), size_(source.size()) {}

    uint64_t position() const { return pos_; }
    uint64_t remaining() const { return size_ - pos_; }
    bool atEnd() const { return pos_ == size_; }

    void seek(uint64_t offset) {
        if (offset > size_) throw truncated(offset, 0);
        pos_ = offset;
    }
    void skip(uint64_t n) { seek(pos_ + need(n)); }

    std::span<const uint8_t> bytes(uint64_t n) {
        const size_t count = need(n);
        if (pos_ < windowStart_ || pos_ + count > windowStart_ + window_.size()) {
            window_ = source_.read(pos_, count, scratch_);
            windowStart_ = pos_;
        }
        const auto piece = window_.subspan(static_cast<size_t>(pos_ - windowStart_), count);
        pos_ += count;
        return piece;
    }
    uint8_t u8() { return bytes(1)[0]; }
    uint16_t u16() {
        auto b = bytes(2);
        return static_cast<uint16_t>(b[0] | b[1] << 8);
    }
    uint32_t u32() {
        auto b = bytes(4);
        return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
               static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }

  private:
    // n, once it is known to fit in what is left of the file.
    size_t need(uint64_t n) const {
        if (n > remaining()) throw truncated(pos_, n);
        return static_cast<size_t>(n);
    }
    CodecError truncated(uint64_t at, uint64_t n) const {
        return CodecError("file is truncated: " + std::to_string(n) + " bytes needed at offset " +
                          std::to_string(at) + ", the file has " + std::to_string(size_));
    }

    ByteSource& source_;
    uint64_t size_;
    uint64_t pos_ = 0;
    std::span<const uint8_t> window_;
    uint64_t windowStart_ = 0;
    std::vector<uint8_t> scratch_;
};

inline void putU8(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
}
inline void putU16(std::vector<uint8_t>& out, uint32_t v) {
    putU8(out, v);
    putU8(out, v >> 8);
}
inline void putU32(std::vector<uint8_t>& out, uint32_t v) {
    putU16(out, v);
    putU16(out, v >> 16);
}

}  // namespace wex::codec
