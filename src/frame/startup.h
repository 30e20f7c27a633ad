// The pieces of the programs' start-up routines.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "automation/host_object.h"

class QWidget;

namespace wex {

class Services;

// Fills a brush store from the host: the size, then the four channels into
// the working set and again, as separate copies, into the backup set. With
// no brush (width 0) the host says "No brush" and the Planes stay as they
// were; the result tells whether a brush was fetched.
bool FetchBrush(HostObject& host, int32_t& width, int32_t& height, PlaneSet& working,
                PlaneSet& backup);

// Swallows letter keys: a key code whose character lies in "a".."z" or
// "A".."Z" becomes 0; every other key passes unchanged.
void RejectLetterKey(int16_t& keyCode);

// Runs an event handler's operation; a failure (a host call that fails, a
// file that cannot be read) is shown in a modal message box naming what
// failed, and the operation stops there. Returns whether it ran to the end.
bool runGuarded(Services& services, const std::function<void()>& operation);

// A program's start-up routine: given the host object and the services, it
// fetches what it needs and hands over its main window; it returns false
// when it ended without handing one over.
using StartupRoutine = std::function<bool(HostObject&, Services&)>;

// The whole life of a program: the application, the suite's font, the host
// object on the session bus, the start-up routine, then the event loop until
// no window of the program is loaded. Returns the exit status.
int runProgram(int argc, char** argv, const QString& name, const StartupRoutine& startup);

}  // namespace wex
