// Renders of a Halocaster on a thread of their own, for windows that must
// keep answering while a render runs.
//
// start() takes what the caster's properties ask for at that moment
// (Halocaster::job()) and renders it on the worker's thread. The outcome
// comes back through the event loop of the thread the worker lives on, where
// the caster takes it and raises DoneDoRender just as after a synchronous
// Render(). There is one render at a time: start() while one runs cancels
// that one, so the outcome of an older request never lands after a newer
// one. A cancelled render delivers nothing, and its thread stops within a
// row's work (render.h). Destroying the worker, or the application's
// event loop coming to its end, cancels and waits for its thread.
#pragma once

#include <QObject>
#include <QThreadPool>
#include <cstdint>
#include <stop_token>

#include "halo/halocaster.h"

namespace wex::halo {

class RenderWorker : public QObject {
    Q_OBJECT
  public:
    explicit RenderWorker(Halocaster& caster);
    ~RenderWorker() override;
    RenderWorker(const RenderWorker&) = delete;
    RenderWorker& operator=(const RenderWorker&) = delete;

    void start();
    void cancel();
    // A render was started and has been neither delivered nor cancelled.
    bool busy() const { return busy_; }
    // Waits up to `msecs` for the thread to finish what it has, delivered or
    // cancelled; false when it is still at work.
    bool waitForThread(int msecs);

  private:
    void land(uint64_t ticket, RenderOutcome outcome);

    Halocaster& caster_;
    // A pool of one thread: a cancelled render ends before the next begins,
    // and the thread is kept between renders.
    QThreadPool thread_;
    std::stop_source stop_;
    // Which start() an outcome answers; only the latest one's may land.
    uint64_t ticket_ = 0;
    bool busy_ = false;
};

}  // namespace wex::halo
