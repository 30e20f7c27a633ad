// What the programs ask of the desktop beyond their own windows: modal
// messages, file and folder requests, the screen's mouse pointer, and letting
// pending window events run in the middle of long work.
//
// Programs receive a Services reference and never talk to dialogs directly,
// so a test can answer every request with RecordingServices.
#pragma once

#include <QString>

#include "forms/mouse.h"

namespace wex {

enum class MessageKind { Plain, Information };

class Services {
  public:
    virtual ~Services() = default;

    // A modal message with an OK button; returns when it is closed. An empty
    // title means the program's name.
    virtual void messageBox(const QString& text, MessageKind kind = MessageKind::Plain,
                            const QString& title = {}) = 0;
    // The path to save to, or an empty text when the user cancels. The
    // filter lists description and pattern pairs separated by '|', patterns
    // separated by ';': "raw(*.raw)|*.raw|All files(*.*)|*.*".
    virtual QString requestSaveFile(const QString& title, const QString& fileName,
                                    const QString& filter) = 0;
    // The folder chosen, or an empty text when the user cancels.
    virtual QString requestFolder(const QString& title, const QString& startFolder) = 0;
    // The pointer shown over every window of the program; Default gives each
    // window its own back.
    virtual MousePointer mousePointer() = 0;
    virtual void setMousePointer(MousePointer pointer) = 0;
    virtual void doEvents() = 0;
};

// Shows a busy pointer while it lives, then the pointer there was before,
// whatever way the work ends.
class BusyPointer {
  public:
    explicit BusyPointer(Services& services, MousePointer busy = MousePointer::Hourglass)
        : services_(services), before_(services.mousePointer()) {
        services_.setMousePointer(busy);
    }
    ~BusyPointer() { services_.setMousePointer(before_); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

  private:
    Services& services_;
    MousePointer before_;
};

}  // namespace wex
