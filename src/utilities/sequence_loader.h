// Loading a numbered sequence of pictures through the host as the frames of
// a new animated brush: the host decodes each file into its custom brush,
// and the brush's four channels become the next frame.
#pragma once

#include <QStringList>
#include <functional>
#include <stdexcept>

#include "automation/host_object.h"

namespace wex {

enum class SequenceKind { Targa, Bmp };

// A sequence that cannot be loaded as one brush; the text tells the user why.
class SequenceError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Loads the files, in order, with the status window showing the progress.
// Every frame must have the size of the first: a file of another size stops
// the load before its frame is sent (SequenceError naming the file and both
// sizes). beforeClose runs right before the status window closes, whether
// the load ended or failed (the window puts its mouse pointer back there), so
// an error reaches the caller with both tidied up. `paths` must not be empty.
void loadSequence(HostObject& host, const QStringList& paths, SequenceKind kind,
                  const std::function<void()>& beforeClose = {});

}  // namespace wex
