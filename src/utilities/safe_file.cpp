#include "utilities/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace wex {
namespace {

std::string failure(const std::string& path, const std::string& reason) {
    return "Cannot write \"" + path + "\": " + reason + ".";
}

std::string failure(const std::string& path, int err) {
    return failure(path, std::strerror(err));
}

// The rename that replaces a file would go round its write protection, so a
// file the user may not write is refused as an editor refuses it. Root passes
// every access check, so a file that nobody may write is refused for root too.
bool writeProtected(const std::string& path, const struct stat& st) {
    return ::access(path.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t currentUmask() {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

bool writeAll(int fd, const uint8_t* data, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        data += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

}  // namespace

std::string replaceFileContent(const std::string& path, const std::vector<uint8_t>& bytes) {
    if (path.empty() || nameOf(path).empty()) return failure(path, EISDIR);
    struct stat old {};
    const bool exists = ::stat(path.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) return failure(path, EISDIR);
    if (exists && writeProtected(path, old)) return failure(path, "the file is read-only");
    const mode_t mode = exists ? (old.st_mode & 07777) : (0666 & ~currentUmask());

    std::string temp = folderOf(path) + "/." + nameOf(path) + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return failure(path, errno);
    int err = 0;
    errno = 0;
    if (!writeAll(fd, bytes.data(), bytes.size()) || ::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)
        err = errno ? errno : EIO;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(temp.c_str());
        return failure(path, err);
    }
    return {};
}

}  // namespace wex
