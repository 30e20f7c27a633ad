/*
 * Reads a whole file into a byte vector after checking its size against a cap, and writes bytes
 * through a temporary file beside the target. TemporaryBeside creates that file exclusively under
 * a fresh name. Its destructor closes the file and deletes it unless keep() was called.
 * writeFileBytes writes through its descriptor, syncs and closes it, renames it over the target,
 * and only then calls keep(). Every failure throws a FileError built by failure(), so a throw
 * after the temporary exists also removes it.
 */
#include "formats/file_bytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace wex::formats {
namespace {

// Builds the reason in the form: cannot <doing> "<path>": <why>. For example: cannot read "a.gbr":
// No such file or directory.
FileError failure(const char* doing, const std::filesystem::path& path, const std::string& why) {
    return FileError(std::string("cannot ") + doing + " \"" + path.string() + "\": " + why);
}

// Closes the descriptor and removes the temporary file unless it was kept.
class TemporaryBeside {
  public:
    // Made with the permissions of any new file (the umask applies), under a
    // name no one else picks.
    explicit TemporaryBeside(const std::filesystem::path& target) {
        // The serial is static and atomic, so two temporaries made in one process, even from
        // different threads, take different serial numbers; the process id in the name keeps
        // processes apart.
        static std::atomic<unsigned> serial{0};
        for (int attempt = 0; fd_ < 0; ++attempt) {
            name_ = target.string() + ".part-" + std::to_string(::getpid()) + "-" +
                    std::to_string(serial++);
            fd_ = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            // O_EXCL makes open fail with EEXIST when the name is taken, and then the next serial
            // is tried, up to attempt 100 (101 names in all); any other error throws at once.
            if (fd_ < 0 && (errno != EEXIST || attempt == 100))
                throw failure("write", target, std::strerror(errno));
        }
    }
    TemporaryBeside(const TemporaryBeside&) = delete;
    TemporaryBeside& operator=(const TemporaryBeside&) = delete;
    // After close(), fd_ is -1, so the descriptor is not closed a second time here.
    ~TemporaryBeside() {
        if (fd_ >= 0) ::close(fd_);
        if (!kept_) ::unlink(name_.c_str());
    }

    int fd() const { return fd_; }
    const std::string& name() const { return name_; }
    // Closes the file; errors of delayed writes show here.
    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }
    void keep() { kept_ = true; }

  private:
    int fd_ = -1;
    std::string name_;
    bool kept_ = false;
};

}  // namespace

std::vector<uint8_t> readFileBytes(const std::filesystem::path& path, uint64_t maxBytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw failure("read", path, std::strerror(errno));
    std::error_code ec;
    // The size comes from the file system before anything is allocated, so a file over maxBytes is
    // refused without being read.
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) throw failure("read", path, ec.message());
    if (size > maxBytes)
        throw failure("read", path,
                      "the file has " + std::to_string(size) + " bytes, more than the " +
                          std::to_string(maxBytes) + " that are read at most");
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A count short of size means the file shrank or a read failed; bytes appended after the size
    // was taken are simply not read.
    if (static_cast<uintmax_t>(in.gcount()) != size)
        throw failure("read", path, "the file changed or could not be read whole");
    return bytes;
}

void writeFileBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    TemporaryBeside temporary(path);
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked, so the loop resumes at done; a call interrupted
        // by a signal (EINTR) is repeated.
        const ssize_t n = ::write(temporary.fd(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw failure("write", path, std::strerror(errno));
        done += static_cast<size_t>(n);
    }
    // fsync puts the bytes on disk before the rename gives them the final name; if fsync fails, ||
    // skips close() and the destructor closes the descriptor.
    if (::fsync(temporary.fd()) != 0 || temporary.close() != 0)
        throw failure("write", path, std::strerror(errno));
    // rename replaces any file at path in one step; if it fails, the destructor deletes the
    // temporary and the old file stays.
    if (::rename(temporary.name().c_str(), path.c_str()) != 0)
        throw failure("write", path, std::strerror(errno));
    // Only now is the temporary kept, because it has become the file at path.
    temporary.keep();
}

void writeFileText(const std::filesystem::path& path, std::string_view text) {
    writeFileBytes(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

}  // namespace wex::formats
