#include "cli/frame_runner.h"

#include <omp.h>

#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>

namespace wex::cli {

namespace {

// The shared bookkeeping of one parallel run.
class RunState {
  public:
    RunState(const RunPlan& plan, const FrameDelivery& deliver, const FrameProgress& progress)
        : plan_(plan), deliver_(deliver), progress_(progress), window_(2 * plan.workers) {}

    // The next frame to start, or -1 when there is none (all started, or the
    // run failed). Waits while the frame would be too far ahead of the
    // oldest one not yet delivered.
    int claim() {
        std::unique_lock lock(mutex_);
        turn_.wait(lock, [&] {
            return failed() || next_ >= plan_.frames || next_ < delivered_ + window_;
        });
        if (failed() || next_ >= plan_.frames) return -1;
        return next_++;
    }

    void finish(int frame, PlaneSet&& result) {
        if (!plan_.orderedOutput) {
            deliver_(frame, std::move(result));
            std::lock_guard lock(mutex_);
            ++delivered_;
            progress_(delivered_);
            turn_.notify_all();
            return;
        }
        std::lock_guard lock(mutex_);
        waiting_.emplace(frame, std::move(result));
        // Whoever completes the oldest frame hands on every one that is ready.
        for (auto it = waiting_.begin(); it != waiting_.end() && it->first == delivered_;
             it = waiting_.erase(it)) {
            deliver_(it->first, std::move(it->second));
            ++delivered_;
            progress_(delivered_);
        }
        turn_.notify_all();
    }

    void fail(std::exception_ptr error) {
        std::lock_guard lock(mutex_);
        if (!error_) error_ = error;
        turn_.notify_all();
    }

    void rethrow() const {
        if (error_) std::rethrow_exception(error_);
    }

  private:
    bool failed() const { return static_cast<bool>(error_); }

    const RunPlan& plan_;
    const FrameDelivery& deliver_;
    const FrameProgress& progress_;
    const int window_;
    std::mutex mutex_;
    std::condition_variable turn_;
    int next_ = 0;
    int delivered_ = 0;
    std::map<int, PlaneSet> waiting_;
    std::exception_ptr error_;
};

}  // namespace

void runFrames(const RunPlan& plan, const FrameWork& work, const FrameDelivery& deliver,
               const FrameProgress& progress) {
    if (plan.sequential || plan.workers <= 1) {
        for (int f = 0; f < plan.frames; ++f) {
            deliver(f, work(f, 0));
            progress(f + 1);
        }
        return;
    }
    RunState state(plan, deliver, progress);
#pragma omp parallel num_threads(plan.workers)
    {
        const int worker = omp_get_thread_num();
        for (int f = state.claim(); f >= 0; f = state.claim()) {
            try {
                state.finish(f, work(f, worker));
            } catch (...) {
                state.fail(std::current_exception());
            }
        }
    }
    state.rethrow();
}

}  // namespace wex::cli
