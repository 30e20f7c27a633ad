// A one-shot timer: once enabled, it raises Timer a single time after
// Interval milliseconds and turns itself off before doing so, so a handler
// may enable it again. An interval of 0 never fires.
#pragma once

#include <QObject>
#include <QTimer>

#include "forms/control.h"

namespace wex {

class OneShotTimer : public QObject, public Control {
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(int Interval READ interval WRITE setInterval NOTIFY intervalChanged)

  public:
    explicit OneShotTimer(QObject* parent = nullptr);
    ControlKind kind() const override { return ControlKind::Timer; }

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    int interval() const { return timer_.interval(); }
    // Changing the interval of an enabled timer starts its wait again.
    void setInterval(int milliseconds);

  signals:
    void enabledChanged(bool enabled);
    void intervalChanged(int milliseconds);
    void Timer();

  private:
    void arm();

    QTimer timer_;
    bool enabled_ = false;
};

}  // namespace wex
