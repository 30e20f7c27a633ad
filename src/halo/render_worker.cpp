#include "halo/render_worker.h"

#include <QCoreApplication>
#include <memory>
#include <utility>

namespace wex::halo {

RenderWorker::RenderWorker(Halocaster& caster) : caster_(caster) {
    thread_.setMaxThreadCount(1);
    thread_.setObjectName("halo render");
    // A program may end with its windows still standing (its host gone): the
    // render must not outlive what it reads as the program winds down.
    if (const QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            cancel();
            thread_.waitForDone();
        });
}

RenderWorker::~RenderWorker() {
    cancel();
    // The thread posts its outcome to this object, which must outlive it.
    thread_.waitForDone();
}

void RenderWorker::start() {
    cancel();
    busy_ = true;
    const uint64_t ticket = ticket_;
    thread_.start([this, ticket, job = caster_.job(), stop = stop_.get_token()] {
        std::optional<RenderOutcome> outcome = job.run(stop);
        if (!outcome) return;
        // Shared so that the picture is never copied on its way.
        auto done = std::make_shared<RenderOutcome>(std::move(*outcome));
        QMetaObject::invokeMethod(
            this, [this, ticket, done] { land(ticket, std::move(*done)); }, Qt::QueuedConnection);
    });
}

void RenderWorker::cancel() {
    // Idle, every earlier render has landed or been stopped already, and the
    // stop source has never been used: a size drag cancels on every move.
    if (!busy_) return;
    stop_.request_stop();
    stop_ = std::stop_source();
    ++ticket_;
    busy_ = false;
}

bool RenderWorker::waitForThread(int msecs) {
    return thread_.waitForDone(msecs);
}

void RenderWorker::land(uint64_t ticket, RenderOutcome outcome) {
    if (ticket != ticket_) return;
    // Idle before DoneDoRender, whose handler may start the next render.
    busy_ = false;
    caster_.deliver(std::move(outcome));
}

}  // namespace wex::halo
