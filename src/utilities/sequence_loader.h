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
// Every file is checked first (sequence_check.h): one that cannot be read,
// is cut short or is of another size than the first stops the load before
// the host is called at all (SequenceError naming the file). A file that
// passes the check but that the host still cannot decode stops the load
// there, and the host drops the unfinished animated brush. beforeClose runs right before the status
// window closes, whether the load ended or failed (the window puts its mouse pointer back there),
// so an error reaches the caller with both tidied up. `paths` must not be empty.
void loadSequence(HostObject& host, const QStringList& paths, SequenceKind kind,
                  const std::function<void()>& beforeClose = {});

}  // namespace wex
