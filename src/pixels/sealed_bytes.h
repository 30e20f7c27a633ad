// Bytes that nobody can change any more, shared between arrays and processes.
//
// SealedBytes is a memfd sealed against writing, growing and shrinking. An
// array holding such bytes maps them privately: reading costs no copy, and a
// write lands in the writer's own copy of the page, never in the memfd, so
// every other holder keeps seeing the bytes as they were sealed. This is how
// arrays cross the host link once, without a copy on either side.
//
// Failures of the system calls throw std::system_error.
#pragma once

#include <cstddef>
#include <memory>

namespace wex {

class SealedBytes {
  public:
    // A new sealed memfd holding a copy of n bytes.
    static std::shared_ptr<const SealedBytes> copyOf(const void* data, size_t n);
    // Takes over fd, which the caller has checked is sealed against writing,
    // growing and shrinking and holds exactly n bytes.
    static std::shared_ptr<const SealedBytes> adopt(int fd, size_t n);

    ~SealedBytes();
    SealedBytes(const SealedBytes&) = delete;
    SealedBytes& operator=(const SealedBytes&) = delete;

    size_t size() const { return size_; }
    // A descriptor of the caller's own, read-only and at position 0, so that
    // each receiver reads from the start whatever the others did.
    int openReadOnly() const;
    // A private mapping of all the bytes, readable and writable (copy on
    // write); null for no bytes. Release with unmapPrivate.
    void* mapPrivate() const;
    static void unmapPrivate(void* p, size_t n) noexcept;

  private:
    SealedBytes(int fd, size_t n) : fd_(fd), size_(n) {}
    int fd_;
    size_t size_;
};

// Whether no page of the private mapping [p, p + n) has been written since
// it was mapped, so that it still shows exactly the sealed bytes. A written
// page is the writer's anonymous copy, which the kernel's page map tells
// apart from the memfd's own pages; when the page map cannot be read the
// answer is "written", which only costs a copy.
bool privateMappingUntouched(const void* p, size_t n);

}  // namespace wex
