// The pixel arrays every program shares.
//
// A Plane is one channel of a picture: bytes indexed (x, y) with inclusive
// bounds 0..xBound and 0..yBound, x fastest. A picture or brush of width W and
// height H lives in a Plane with bounds (W, H): the last column and row are
// spare, and several computations run over them. A FrameStack adds a frame
// index, frames outermost; each frame is laid out as a Plane. A default
// constructed array is empty (bounds -1).
//
// Sizes are checked when an array is made: negative bounds below -1, or a
// byte count of 2 GiB or more, throw SizeError instead of wrapping around.
// Element access is checked only in builds with WEX_BOUNDS_CHECK.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "pixels/sealed_bytes.h"

namespace wex {

class SizeError : public std::invalid_argument {
  public:
    using std::invalid_argument::invalid_argument;
};

// Largest element count in bytes any array may hold (just under 2 GiB, the
// limit of the host's arrays).
inline constexpr int64_t kMaxArrayBytes = (int64_t{1} << 31) - 1;

// Memory for the arrays' elements. Large arrays (a 4K picture's planes, the
// force field's tables) are placed on huge pages where the system offers
// them: the kernel then supplies them with a few hundred page faults instead
// of hundreds of thousands, which otherwise dominates making such arrays.
void* allocateElements(size_t bytes);
void releaseElements(void* p, size_t bytes) noexcept;

// The elements of one array, made zeroed. They are plain numbers, so copies
// are single block copies, and a copy into an array of the same size reuses
// its memory.
//
// Elements may instead live in a private mapping of sealed bytes (see
// sealed_bytes.h): made from received bytes, or by seal(). Such an array
// remembers the bytes for as long as none of its pages is written and
// someone holds them, so that a copy maps them again instead of copying and
// the host link passes them on as they are.
template <typename T>
class ElementArray {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    ElementArray() = default;
    explicit ElementArray(size_t n) : ElementArray(n, Uninitialised{}) {
        if (n) std::memset(data_, 0, n * sizeof(T));
    }
    // The elements in bytes->size() bytes, mapped; bytes are held weakly.
    explicit ElementArray(const std::shared_ptr<const SealedBytes>& bytes)
        : data_(static_cast<T*>(bytes->mapPrivate())),
          size_(bytes->size() / sizeof(T)),
          mapped_(true),
          source_(bytes) {}
    ElementArray(const ElementArray& other) {
        if (const auto bytes = other.sealedBytes()) {
            ElementArray mapped(bytes);
            swap(mapped);
        } else {
            ElementArray copy(other.size_, Uninitialised{});
            if (copy.size_) std::memcpy(copy.data_, other.data_, copy.size_ * sizeof(T));
            swap(copy);
        }
    }
    ElementArray(ElementArray&& other) noexcept { swap(other); }
    ElementArray& operator=(const ElementArray& other) {
        if (this == &other) return *this;
        // Writing over a mapping would copy each page before overwriting it.
        if (size_ != other.size_ || mapped_ || other.sealedBytes()) {
            ElementArray copy(other);
            swap(copy);
        } else if (size_) {
            std::memcpy(data_, other.data_, size_ * sizeof(T));
        }
        return *this;
    }
    ElementArray& operator=(ElementArray&& other) noexcept {
        ElementArray taken(std::move(other));
        swap(taken);
        return *this;
    }
    ~ElementArray() {
        if (mapped_)
            SealedBytes::unmapPrivate(data_, size_ * sizeof(T));
        else if (data_)
            releaseElements(data_, size_ * sizeof(T));
    }

    // The sealed bytes this array still shows exactly, or null.
    std::shared_ptr<const SealedBytes> sealedBytes() const {
        if (!mapped_) return nullptr;
        auto bytes = source_.lock();
        return bytes && privateMappingUntouched(data_, size_ * sizeof(T)) ? bytes : nullptr;
    }
    // Moves the elements into sealed bytes that this array holds until it is
    // next written or assigned, unless it shows such bytes already.
    // Pointers into the elements are invalidated.
    void seal() {
        if (size_ == 0 || sealedBytes()) return;
        auto bytes = SealedBytes::copyOf(data_, size_ * sizeof(T));
        ElementArray mapped(bytes);
        swap(mapped);
        owner_ = std::move(bytes);
    }

    // n elements that hold whatever the memory held: for arrays whose every
    // element is written before it is read.
    static ElementArray forOverwrite(size_t n) { return ElementArray(n, Uninitialised{}); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }

    // Element by element, as numbers compare (a NaN equals nothing).
    bool operator==(const ElementArray& other) const {
        return std::equal(begin(), end(), other.begin(), other.end());
    }

  private:
    struct Uninitialised {};
    ElementArray(size_t n, Uninitialised)
        : data_(n ? static_cast<T*>(allocateElements(n * sizeof(T))) : nullptr), size_(n) {}
    void swap(ElementArray& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(mapped_, other.mapped_);
        std::swap(source_, other.source_);
        std::swap(owner_, other.owner_);
    }

    T* data_ = nullptr;
    size_t size_ = 0;
    bool mapped_ = false;
    std::weak_ptr<const SealedBytes> source_;
    std::shared_ptr<const SealedBytes> owner_;  // set by seal()
};

// Number of elements for inclusive bounds, or SizeError.
int64_t elementCount(int64_t xBound, int64_t yBound, int64_t fBound, size_t elementSize);

// bytes, when they hold exactly the elements the bounds need; else SizeError.
const std::shared_ptr<const SealedBytes>& requireSize(
    int64_t xBound, int64_t yBound, int64_t fBound, size_t elementSize,
    const std::shared_ptr<const SealedBytes>& bytes);

template <typename T>
class Grid {
  public:
    Grid() = default;
    Grid(int32_t xBound, int32_t yBound)
        : xBound_(xBound),
          yBound_(yBound),
          data_(static_cast<size_t>(elementCount(xBound, yBound, 0, sizeof(T)))) {}
    // The elements mapped from sealed bytes, which must hold exactly them.
    Grid(int32_t xBound, int32_t yBound, const std::shared_ptr<const SealedBytes>& bytes)
        : xBound_(xBound),
          yBound_(yBound),
          data_(requireSize(xBound, yBound, 0, sizeof(T), bytes)) {}

    // See ElementArray.
    std::shared_ptr<const SealedBytes> sealedBytes() const { return data_.sealedBytes(); }
    void seal() { data_.seal(); }

    int32_t xBound() const { return xBound_; }
    int32_t yBound() const { return yBound_; }
    // Elements in one row (xBound + 1) and number of rows (yBound + 1).
    int32_t stride() const { return xBound_ + 1; }
    int32_t rows() const { return yBound_ + 1; }
    bool empty() const { return data_.empty(); }
    size_t size() const { return data_.size(); }

    T& operator()(int32_t x, int32_t y) { return data_[index(x, y)]; }
    const T& operator()(int32_t x, int32_t y) const { return data_[index(x, y)]; }

    T* data() { return data_.data(); }
    const T* data() const { return data_.data(); }
    T* row(int32_t y) { return data_.data() + index(0, y); }
    const T* row(int32_t y) const { return data_.data() + index(0, y); }

    void fill(T v) { std::fill(data_.begin(), data_.end(), v); }
    bool operator==(const Grid&) const = default;

    // Gives the grid these bounds for a caller that writes every element it
    // later reads: the memory is kept when the element count stays (working
    // planes an owner reuses call after call), else taken fresh without
    // zeroing; either way the elements hold nothing meaningful. Builds with
    // bounds checks fill them with all-ones bytes (NaN as floats), so that a
    // read of an element nobody wrote shows in the results.
    void reshapeForOverwrite(int32_t xBound, int32_t yBound) {
        const size_t n = static_cast<size_t>(elementCount(xBound, yBound, 0, sizeof(T)));
        if (n != data_.size()) data_ = ElementArray<T>::forOverwrite(n);
        xBound_ = xBound;
        yBound_ = yBound;
#ifdef WEX_BOUNDS_CHECK
        if (n) std::memset(static_cast<void*>(data_.data()), 0xff, n * sizeof(T));
#endif
    }

  private:
    size_t index(int32_t x, int32_t y) const {
#ifdef WEX_BOUNDS_CHECK
        if (x < 0 || y < 0 || x > xBound_ || y > yBound_)
            throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                    ") outside bounds (" + std::to_string(xBound_) + ", " +
                                    std::to_string(yBound_) + ")");
#endif
        return static_cast<size_t>(y) * static_cast<size_t>(xBound_ + 1) + static_cast<size_t>(x);
    }

    int32_t xBound_ = -1;
    int32_t yBound_ = -1;
    ElementArray<T> data_;
};

using Plane = Grid<uint8_t>;
using FloatPlane = Grid<float>;

// One channel of an animated brush: frames 0..fBound, each a Plane-shaped block.
class FrameStack {
  public:
    FrameStack() = default;
    FrameStack(int32_t xBound, int32_t yBound, int32_t fBound);
    FrameStack(int32_t xBound, int32_t yBound, int32_t fBound,
               const std::shared_ptr<const SealedBytes>& bytes);

    std::shared_ptr<const SealedBytes> sealedBytes() const { return data_.sealedBytes(); }
    void seal() { data_.seal(); }

    int32_t xBound() const { return xBound_; }
    int32_t yBound() const { return yBound_; }
    int32_t fBound() const { return fBound_; }
    int32_t stride() const { return xBound_ + 1; }
    int32_t frames() const { return fBound_ + 1; }
    size_t frameSize() const { return frameSize_; }
    bool empty() const { return data_.empty(); }
    size_t size() const { return data_.size(); }

    uint8_t& operator()(int32_t x, int32_t y, int32_t f) { return data_[index(x, y, f)]; }
    const uint8_t& operator()(int32_t x, int32_t y, int32_t f) const {
        return data_[index(x, y, f)];
    }

    uint8_t* data() { return data_.data(); }
    const uint8_t* data() const { return data_.data(); }
    uint8_t* frame(int32_t f) { return data_.data() + index(0, 0, f); }
    const uint8_t* frame(int32_t f) const { return data_.data() + index(0, 0, f); }

    // Copies of one frame out of and into the stack; the Plane must have the
    // stack's frame bounds.
    Plane framePlane(int32_t f) const;
    void setFrame(int32_t f, const Plane& p);

    void fill(uint8_t v) { std::fill(data_.begin(), data_.end(), v); }
    bool operator==(const FrameStack&) const = default;

  private:
    size_t index(int32_t x, int32_t y, int32_t f) const {
#ifdef WEX_BOUNDS_CHECK
        if (x < 0 || y < 0 || f < 0 || x > xBound_ || y > yBound_ || f > fBound_)
            throw std::out_of_range("frame element (" + std::to_string(x) + ", " +
                                    std::to_string(y) + ", " + std::to_string(f) +
                                    ") outside bounds");
#endif
        return static_cast<size_t>(f) * frameSize_ +
               static_cast<size_t>(y) * static_cast<size_t>(xBound_ + 1) + static_cast<size_t>(x);
    }

    int32_t xBound_ = -1;
    int32_t yBound_ = -1;
    int32_t fBound_ = -1;
    size_t frameSize_ = 0;
    ElementArray<uint8_t> data_;
};

// The four channels of one picture or brush, all of one size.
struct PlaneSet {
    Plane r, g, b, a;

    PlaneSet() = default;
    PlaneSet(int32_t xBound, int32_t yBound)
        : r(xBound, yBound), g(xBound, yBound), b(xBound, yBound), a(xBound, yBound) {}

    Plane& channel(int i) { return i == 0 ? r : i == 1 ? g : i == 2 ? b : a; }
    const Plane& channel(int i) const { return i == 0 ? r : i == 1 ? g : i == 2 ? b : a; }
    bool operator==(const PlaneSet&) const = default;
};

// The four channels of one animated brush.
struct FrameStackSet {
    FrameStack r, g, b, a;

    FrameStackSet() = default;
    FrameStackSet(int32_t xBound, int32_t yBound, int32_t fBound)
        : r(xBound, yBound, fBound),
          g(xBound, yBound, fBound),
          b(xBound, yBound, fBound),
          a(xBound, yBound, fBound) {}

    FrameStack& channel(int i) { return i == 0 ? r : i == 1 ? g : i == 2 ? b : a; }
    const FrameStack& channel(int i) const { return i == 0 ? r : i == 1 ? g : i == 2 ? b : a; }
    // Frame f of all four channels as one picture, and back (see FrameStack).
    PlaneSet frame(int32_t f) const;
    void setFrame(int32_t f, const PlaneSet& planes);
    bool operator==(const FrameStackSet&) const = default;
};

}  // namespace wex
