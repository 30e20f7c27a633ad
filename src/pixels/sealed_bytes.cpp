/*
 * Creates, shares and maps sealed memfds through Linux system calls, and asks the kernel's page
 * map whether a private mapping of one still shows the sealed bytes. copyOf fills a fresh memfd,
 * seals it and hands the descriptor to adopt, which makes the one SealedBytes that owns it; the
 * destructor closes it. mapPrivate gives copy-on-write views that unmapPrivate releases, and
 * privateMappingUntouched tells their holders whether any page has been written since. Failing
 * calls throw std::system_error carrying errno, through fail.
 */
#include "pixels/sealed_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>

namespace wex {

namespace {

// Must run straight after the failing call, before anything else can change errno.
[[noreturn]] void fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Closes a descriptor on every way out, including a throw from fail; release hands it on unclosed.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Leaves -1 behind, so the destructor closes nothing.
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

// Page map entries (see the kernel's admin guide, "pagemap").
constexpr uint64_t kPagePresent = uint64_t{1} << 63;
constexpr uint64_t kPageSwapped = uint64_t{1} << 62;
constexpr uint64_t kPageFileOrShared = uint64_t{1} << 61;

}  // namespace

std::shared_ptr<const SealedBytes> SealedBytes::copyOf(const void* data, size_t n) {
    Descriptor fd(::memfd_create("wexfield-array", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (fd.get() < 0) fail("cannot create a memfd");
    // pwrite leaves the file position at 0.
    const auto* bytes = static_cast<const uint8_t*>(data);
    // pwrite may write less than asked, so this repeats from offset done until all n bytes are in;
    // EINTR retries, and an error or a zero-byte write throws, with Descriptor closing the memfd.
    // For n of zero nothing is written and an empty memfd is sealed.
    for (size_t done = 0; done < n;) {
        const ssize_t w = ::pwrite(fd.get(), bytes + done, n - done, static_cast<off_t>(done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) fail("cannot fill the array's memfd");
        done += static_cast<size_t>(w);
    }
    // Sealing comes after filling, because F_SEAL_WRITE makes every later write fail; F_SEAL_SEAL
    // then stops any further change to the seals.
    if (::fcntl(fd.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) !=
        0)
        fail("cannot seal the array's memfd");
    // Released first, so that Descriptor does not also close the descriptor SealedBytes now owns.
    return adopt(fd.release(), n);
}

std::shared_ptr<const SealedBytes> SealedBytes::adopt(int fd, size_t n) {
    // Plain new, because make_shared cannot reach the private constructor.
    return std::shared_ptr<const SealedBytes>(new SealedBytes(fd, n));
}

SealedBytes::~SealedBytes() {
    ::close(fd_);
}

int SealedBytes::openReadOnly() const {
    // Opening the descriptor's /proc entry makes a file description of its
    // own (a duplicate would share the position with every other holder).
    const std::string path = "/proc/self/fd/" + std::to_string(fd_);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) return fd;
    const int dup = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (dup < 0) fail("cannot pass on the array's memfd");
    return dup;
}

void* SealedBytes::mapPrivate() const {
    // mmap rejects a zero length, so an empty array has no mapping and null stands for it;
    // unmapPrivate ignores null.
    if (size_ == 0) return nullptr;
    // A private writable mapping is allowed despite F_SEAL_WRITE, since writes land in private
    // copies of pages.
    void* p = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd_, 0);
    if (p == MAP_FAILED) fail("cannot map the array's memfd");
    return p;
}

void SealedBytes::unmapPrivate(void* p, size_t n) noexcept {
    if (p) ::munmap(p, n);
}

bool privateMappingUntouched(const void* p, size_t n) {
    if (n == 0) return true;
    // Page numbers of the first and last byte. For 4096-byte pages, p at 65636 and n of 8192 give
    // first 16 and last 73827 / 4096 = 18: three pages.
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t first = reinterpret_cast<uintptr_t>(p) / page;
    const uintptr_t last = (reinterpret_cast<uintptr_t>(p) + n - 1) / page;
    Descriptor map(::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC));
    if (map.get() < 0) return false;
    uint64_t entries[512];
    for (uintptr_t at = first; at <= last;) {
        const size_t want = std::min<uintptr_t>(std::size(entries), last - at + 1);
        // Each page's entry is 8 bytes, found at page number times 8; up to 512 entries are read
        // at a time.
        const ssize_t got = ::pread(map.get(), entries, want * sizeof(uint64_t),
                                    static_cast<off_t>(at * sizeof(uint64_t)));
        // A failed, empty or partial-entry read counts as written.
        if (got <= 0 || got % sizeof(uint64_t) != 0) return false;
        for (size_t i = 0; i < static_cast<size_t>(got) / sizeof(uint64_t); ++i) {
            const uint64_t e = entries[i];
            // A written page is anonymous memory: present without being the
            // file's page, or swapped out (the memfd's own pages never are,
            // from this mapping's point of view).
            if ((e & kPageSwapped) || ((e & kPagePresent) && !(e & kPageFileOrShared)))
                return false;
        }
        // Advances by the entries actually read, so a short read carries on from the next unread
        // page.
        at += static_cast<size_t>(got) / sizeof(uint64_t);
    }
    return true;
}

}  // namespace wex
