// A program's windows driven in-process: the host model behind a recording
// decorator, recording services, and windows that the model shows as the
// real host would when they are handed over.
#pragma once

#include <QStringList>

#include "automation/recording_host.h"
#include "forms/recording_services.h"
#include "frame/hand_over.h"
#include "host/model/host_model.h"

namespace wex::testing {

struct InProcessHost {
    host::HostModel model;
    RecordingHost host{model};
    RecordingServices services;

    InProcessHost();
    // Closes the windows handed over, which refer to this host.
    ~InProcessHost();

    // The window handed over at /Forms/<name>, as its own type.
    template <class W>
    W* window(const QString& name) const {
        return dynamic_cast<W*>(LocalWindows::find("/Forms/" + name));
    }
    // The messages shown through the services, in order.
    QStringList serviceMessages() const;
    // Host calls after the first call to `from` (all calls when empty).
    QStringList callsSince(const QString& from) const;
};

// A PlaneSet with bounds (w, h) whose pixels encode their position and
// channel; the spare column and row stay 0.
PlaneSet patternPlanes(int32_t w, int32_t h, uint8_t seed = 0);

}  // namespace wex::testing
