/*
 * Allocates and sizes the byte storage behind pixel arrays and copies single frames between stacks
 * and planes. allocateElements and releaseElements must be given the same byte count, since that
 * count alone picks the allocator. elementCount turns inclusive bounds into an element count and
 * rejects negative or oversized arrays; requireSize and the FrameStack constructors use it to
 * check storage against bounds. FrameStack copies frames of frameSize_ bytes, and FrameStackSet
 * repeats each frame operation over its four channels.
 */
#include "pixels/pixels.h"

#include <sys/mman.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace wex {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kHugeThreshold = size_t{4} << 20;

size_t hugeRounded(size_t bytes) {
    // Rounds up to whole huge pages, 5 MiB to 6 MiB, since aligned_alloc expects a size that is a
    // multiple of its alignment.
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

}  // namespace

void* allocateElements(size_t bytes) {
    if (bytes < kHugeThreshold) return ::operator new(bytes);
    void* p = std::aligned_alloc(kHugePage, hugeRounded(bytes));
    if (!p) throw std::bad_alloc();
    ::madvise(p, hugeRounded(bytes), MADV_HUGEPAGE);  // a hint: failure changes nothing
    return p;
}

// The byte count is what chooses between operator delete and free, so it must equal the count
// given at allocation.
void releaseElements(void* p, size_t bytes) noexcept {
    if (bytes < kHugeThreshold)
        ::operator delete(p);
    else
        std::free(p);
}

int64_t elementCount(int64_t xBound, int64_t yBound, int64_t fBound, size_t elementSize) {
    const bool empty = xBound == -1 || yBound == -1 || fBound == -1;
    // Bounds are last valid indices: −1 is an empty axis and the extent is bound + 1. Negativity
    // is checked first, so (−1, −2, 0) throws rather than returning 0.
    if (xBound < -1 || yBound < -1 || fBound < -1)
        throw SizeError("array bounds (" + std::to_string(xBound) + ", " + std::to_string(yBound) +
                        ", " + std::to_string(fBound) + ") are negative");
    if (empty) return 0;
    // Each factor is at most 2^31, so checking after every product keeps the
    // running value far from 64-bit overflow.
    int64_t n = static_cast<int64_t>(elementSize);
    for (int64_t extent : {xBound + 1, yBound + 1, fBound + 1}) {
        n *= extent;
        if (n > kMaxArrayBytes)
            throw SizeError("array bounds (" + std::to_string(xBound) + ", " +
                            std::to_string(yBound) + ", " + std::to_string(fBound) +
                            ") need 2 GiB or more");
    }
    // Example: bounds (639, 479, 0) with 4-byte elements give 4 × 640 × 480 × 1 = 1,228,800 bytes
    // and, within kMaxArrayBytes, 307,200 elements.
    return n / static_cast<int64_t>(elementSize);
}

const std::shared_ptr<const SealedBytes>& requireSize(
    int64_t xBound, int64_t yBound, int64_t fBound, size_t elementSize,
    const std::shared_ptr<const SealedBytes>& bytes) {
    const auto n = static_cast<uint64_t>(elementCount(xBound, yBound, fBound, elementSize));
    // A null pointer is reported as 0 bytes.
    if (!bytes || bytes->size() != n * elementSize)
        throw SizeError("sealed bytes of " + std::to_string(bytes ? bytes->size() : 0) +
                        " do not hold an array of bounds (" + std::to_string(xBound) + ", " +
                        std::to_string(yBound) + ", " + std::to_string(fBound) + ")");
    // Returns its argument so it can serve in a member initializer, as the FrameStack constructor
    // uses it.
    return bytes;
}

FrameStack::FrameStack(int32_t xBound, int32_t yBound, int32_t fBound,
                       const std::shared_ptr<const SealedBytes>& bytes)
    : xBound_(xBound),
      yBound_(yBound),
      fBound_(fBound),
      frameSize_(static_cast<size_t>(elementCount(xBound, yBound, 0, 1))),
      data_(requireSize(xBound, yBound, fBound, 1, bytes)) {
    // frameSize_ comes from x and y alone, so with fBound −1 it would be nonzero though no frame
    // exists; zeroing it makes frame copies move nothing.
    if (data_.empty()) frameSize_ = 0;
}

FrameStack::FrameStack(int32_t xBound, int32_t yBound, int32_t fBound)
    : xBound_(xBound),
      yBound_(yBound),
      fBound_(fBound),
      frameSize_(static_cast<size_t>(elementCount(xBound, yBound, 0, 1))),
      data_(static_cast<size_t>(elementCount(xBound, yBound, fBound, 1))) {
    if (data_.empty()) frameSize_ = 0;
}

// Copies frame f into a new plane of the stack's x and y bounds; an empty plane copies nothing.
Plane FrameStack::framePlane(int32_t f) const {
    Plane p(xBound_, yBound_);
    if (!p.empty()) std::memcpy(p.data(), frame(f), frameSize_);
    return p;
}

void FrameStack::setFrame(int32_t f, const Plane& p) {
    // Bounds must match exactly, since the copy below uses this stack's frame size.
    if (p.xBound() != xBound_ || p.yBound() != yBound_)
        throw SizeError("frame of bounds (" + std::to_string(p.xBound()) + ", " +
                        std::to_string(p.yBound()) + ") does not fit a stack of bounds (" +
                        std::to_string(xBound_) + ", " + std::to_string(yBound_) + ")");
    if (!p.empty()) std::memcpy(frame(f), p.data(), frameSize_);
}

PlaneSet FrameStackSet::frame(int32_t f) const {
    PlaneSet p;
    // Builds the frame channel by channel, each from the matching stack.
    for (int c = 0; c < 4; ++c)
        p.channel(c) = channel(c).framePlane(f);
    return p;
}

void FrameStackSet::setFrame(int32_t f, const PlaneSet& planes) {
    for (int c = 0; c < 4; ++c)
        channel(c).setFrame(f, planes.channel(c));
}

}  // namespace wex
