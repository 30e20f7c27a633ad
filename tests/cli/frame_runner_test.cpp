// Running frames side by side: results handed on in order when asked, never
// more than a few frames in memory, and a failure stops the run.
#include "cli/frame_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace wex::cli {
namespace {

PlaneSet numbered(int frame) {
    PlaneSet p(3, 2);
    p.r(0, 0) = static_cast<uint8_t>(frame);
    return p;
}

TEST(FrameRunner, OrderedRunsDeliverInOrderWithFewFramesAlive) {
    for (const bool ordered : {true, false}) {
        for (const int workers : {1, 3, 8}) {
            const RunPlan plan{200, workers, false, ordered};
            std::atomic<int> alive = 0, mostAlive = 0;
            std::vector<int> delivered;
            std::mutex lock;
            runFrames(
                plan,
                [&](int f, int worker) {
                    EXPECT_LT(worker, workers);
                    const int now = ++alive;
                    for (int seen = mostAlive;
                         now > seen && !mostAlive.compare_exchange_weak(seen, now);) {
                    }
                    // Later frames finish sooner, so an ordered run has to hold them.
                    std::this_thread::sleep_for(std::chrono::microseconds((200 - f) % 7 * 50));
                    return numbered(f);
                },
                [&](int f, PlaneSet&& result) {
                    EXPECT_EQ(result.r(0, 0), static_cast<uint8_t>(f));
                    const std::lock_guard guard(lock);
                    delivered.push_back(f);
                    --alive;
                },
                [&](int done) { EXPECT_LE(done, 200); });
            ASSERT_EQ(delivered.size(), 200u);
            if (ordered)
                for (int f = 0; f < 200; ++f)
                    EXPECT_EQ(delivered[f], f);
            std::sort(delivered.begin(), delivered.end());
            for (int f = 0; f < 200; ++f)
                ASSERT_EQ(delivered[f], f);
            EXPECT_LE(mostAlive, 2 * workers) << workers << (ordered ? " ordered" : "");
        }
    }
}

TEST(FrameRunner, TheFirstFailureStopsTheRunAndComesBack) {
    for (const int workers : {1, 4}) {
        std::atomic<int> started = 0;
        const RunPlan plan{1000, workers, false, true};
        EXPECT_THROW(runFrames(
                         plan,
                         [&](int f, int) {
                             ++started;
                             if (f == 10) throw std::runtime_error("frame 10 is damaged");
                             return numbered(f);
                         },
                         [](int, PlaneSet&&) {}, [](int) {}),
                     std::runtime_error);
        // Frames already claimed may finish, but the run goes no further.
        EXPECT_LT(started, 10 + 2 * workers + 1) << workers;
    }
}

}  // namespace
}  // namespace wex::cli
