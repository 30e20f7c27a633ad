// Creating a program's host object.
#pragma once

#include <memory>

#include "automation/dbus_host_object.h"

namespace wex {

// Connects to the host on the session bus. When no host can be reached the
// reason goes to standard error and, where a display exists, to a message
// box; the result is then null and the program ends without a window.
std::unique_ptr<DBusHostObject> createHostObject();

// What a program says when its host has gone: it cannot go on without it.
QString hostClosedText(const QString& program);

}  // namespace wex
