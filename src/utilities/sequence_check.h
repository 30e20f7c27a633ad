// Checking a sequence's files before any of them reaches the host.
//
// The host decodes the files, but a file it cannot load half-way through a
// sequence would leave the user with nothing but an error: each file is
// read here first, as far as its header, and checked to be readable, to be
// of its kind, to hold the pixel bytes its header promises (for files
// without run-length encoding) and to have the size of the first file.
#pragma once

#include <QString>
#include <QStringList>

#include "utilities/sequence_loader.h"

namespace wex {

struct ImageSize {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const ImageSize&) const = default;
};

// The picture size a BMP or Targa file's header gives; SequenceError naming
// the file when it cannot be read, is not of that kind, or is too short.
ImageSize readImageSize(const QString& path, SequenceKind kind);

// Every file readable, of the kind and of one size; SequenceError names the
// first that is not.
void checkSequenceFiles(const QStringList& paths, SequenceKind kind);

}  // namespace wex
