// The host's private folder for temporary files (plug-ins keep undo data
// there, the host its wallpaper).
#pragma once

#include <QString>
#include <stdexcept>

namespace wex::host {

class FolderError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Makes the folder at path with mode 0700, or takes the one already there if
// it is a real folder (not a symbolic link) owned by this user, narrowing its
// mode to 0700. Anything else, such as a link or a folder planted by another
// user, throws FolderError. Returns the path without a trailing separator.
QString makePrivateFolder(const QString& path);

// $XDG_RUNTIME_DIR/wexfield, else wexfield-<uid> in the system's temporary
// folder, else a new uniquely named folder there.
QString defaultTempFolder();

}  // namespace wex::host
