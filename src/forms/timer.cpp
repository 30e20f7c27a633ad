/*
 * Wraps a single-shot QTimer; each change of Enabled or Interval reruns arm, which starts or stops
 * the QTimer to match.
 */
#include "forms/timer.h"

namespace wex {

OneShotTimer::OneShotTimer(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] {
        setEnabled(false);
        emit Timer();
    });
}

void OneShotTimer::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    arm();
    emit enabledChanged(enabled);
}

void OneShotTimer::setInterval(int milliseconds) {
    if (milliseconds == timer_.interval()) return;
    timer_.setInterval(milliseconds);
    arm();
    emit intervalChanged(milliseconds);
}

void OneShotTimer::arm() {
    // A positive interval is needed to start; start restarts a wait already running.
    if (enabled_ && timer_.interval() > 0)
        timer_.start();
    else
        timer_.stop();
}

}  // namespace wex
