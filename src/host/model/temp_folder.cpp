/*
 * Creates or adopts a folder that only the current user can use, and picks the host's temporary
 * folder from a short list of candidates. makePrivateFolder is the one check every candidate goes
 * through. defaultTempFolder tries the candidates in order and, if none passes, makes a fresh
 * uniquely named folder.
 */
#include "host/model/temp_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>

namespace wex::host {
namespace {

FolderError folderError(const QString& path, const char* what) {
    return FolderError(QStringLiteral("cannot use \"%1\" as a private folder: %2")
                           .arg(path, QString::fromLocal8Bit(what))
                           .toStdString());
}

}  // namespace

QString makePrivateFolder(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    const QByteArray name = QFile::encodeName(clean);
    // An entry that already exists is not an error here; whether it can be used is decided on the
    // opened descriptor below.
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        throw folderError(clean, std::strerror(errno));
    // Opening without following links checks the entry itself, and the checks
    // below apply to what was opened, not to whatever the name points at later.
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) throw folderError(clean, std::strerror(errno));
    struct stat st {};
    // The && order matters: chmod is tried only on a folder owned by this user, and only if group
    // or others hold any permission bits.
    const bool ok = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() &&
                    ((st.st_mode & 077) == 0 || ::fchmod(fd, 0700) == 0);
    ::close(fd);
    if (!ok) throw folderError(clean, "it belongs to another user or cannot be made private");
    return clean;
}

QString defaultTempFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString shared = QDir::tempPath();
    QStringList candidates;
    if (!runtime.isEmpty()) candidates << runtime + QStringLiteral("/wexfield");
    candidates << shared + QStringLiteral("/wexfield-%1").arg(::geteuid());
    // A candidate that fails is skipped silently, so only the final fallback can report an error.
    for (const QString& candidate : candidates) {
        try {
            return makePrivateFolder(candidate);
        } catch (const FolderError&) {
        }
    }
    QByteArray pattern = QFile::encodeName(shared + QStringLiteral("/wexfield-XXXXXX"));
    // mkdtemp replaces the XXXXXX in place and creates the folder with mode 0700, so pattern then
    // holds the new path.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw folderError(QFile::decodeName(pattern), std::strerror(errno));
    return QFile::decodeName(pattern);
}

}  // namespace wex::host
