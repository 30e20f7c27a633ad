// Services on the real desktop, with Qt's dialogs.
#pragma once

#include "forms/services.h"

namespace wex {

// Turns a '|'-separated filter ("raw(*.raw)|*.raw|All files(*.*)|*.*") into
// Qt's form ("raw(*.raw) (*.raw);;All files(*.*) (*)"). A trailing
// description without patterns is dropped.
QString qtFileFilter(const QString& filter);

class QtServices : public Services {
  public:
    QtServices() = default;
    QtServices(const QtServices&) = delete;
    QtServices& operator=(const QtServices&) = delete;
    // Takes back a pointer this object still shows.
    ~QtServices() override;

    void messageBox(const QString& text, MessageKind kind, const QString& title) override;
    QString requestSaveFile(const QString& title, const QString& fileName,
                            const QString& filter) override;
    QString requestFolder(const QString& title, const QString& startFolder) override;
    MousePointer mousePointer() override { return pointer_; }
    void setMousePointer(MousePointer pointer) override;
    void doEvents() override;

  private:
    MousePointer pointer_ = MousePointer::Default;
    bool overriding_ = false;
};

}  // namespace wex
