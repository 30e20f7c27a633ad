/*
 * Ties a HostModel to in-process windows: each form the model receives is shown by the window
 * registered at the form's path, and the destructor deletes those windows. The other helpers read
 * back what the recording host and services logged, and build patterned pixel data.
 */
#include "in_process_host.h"

#include <QWidget>

namespace wex::testing {

InProcessHost::InProcessHost() {
    model.setFormHandler([](const FormRef& form, int16_t) {
        if (HostedWindow* w = LocalWindows::find(form.path)) w->showOverOwner({});
    });
}

InProcessHost::~InProcessHost() {
    for (const FormRef& form : model.receivedForms())
        delete dynamic_cast<QWidget*>(LocalWindows::find(form.path));
}

QStringList InProcessHost::serviceMessages() const {
    QStringList out;
    for (const ServiceCall& c : services.callsOf("messageBox"))
        out << c.args.value(0);
    return out;
}

QStringList InProcessHost::callsSince(const QString& from) const {
    const QStringList& all = host.calls();
    int start = 0;
    if (!from.isEmpty()) {
        start = static_cast<int>(all.size());
        for (int i = 0; i < all.size(); ++i)
            if (all[i].startsWith(from)) {
                // The matching call itself is kept; when no call matches, start stays past the end
                // and mid yields an empty list.
                start = i;
                break;
            }
    }
    return all.mid(start);
}

PlaneSet patternPlanes(int32_t w, int32_t h, uint8_t seed) {
    PlaneSet p(w, h);
    for (int c = 0; c < 4; ++c)
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                p.channel(c)(x, y) = static_cast<uint8_t>(seed + x * 7 + y * 13 + c * 61);
    return p;
}

}  // namespace wex::testing
