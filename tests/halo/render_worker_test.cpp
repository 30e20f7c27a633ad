// The worker that renders off the window's thread: what it delivers, where,
// and what it leaves undelivered.
#include "halo/render_worker.h"
#include "sample_files.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <fstream>
#include <memory>

namespace wex::halo {
namespace {

using testing::samplesFolder;
using testing::ScratchFolder;

// Two minutes is long enough for the heavy render on a slow machine while still ending a hung
// wait.
constexpr int kWaitMs = 120000;

// Sixteen layers of the finest clouds at 2000 x 2000: many seconds of work,
// every value in range.
void writeHeavy(const std::filesystem::path& path) {
    // Each layer gets its own seed, so the sixteen layers are not the same work repeated.
    std::ofstream out(path);
    out << "lfs 1\n";
    for (int i = 0; i < 16; ++i)
        out << "[nebula]\nradius = 4\noctaves = 8\nwarp = 3\nscale = 0.05\nseed = " << i << "\n";
}

class RenderWorkerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        writeHeavy(folder_ / "heavy.lfs");
        caster_.settingsFolder = samplesFolder();
        // The callback counts deliveries and records the thread each one ran on.
        caster_.DoneDoRender = [this] {
            ++raised_;
            raisedOn_ = QThread::currentThread();
        };
    }

    void ask(const std::filesystem::path& folder, const std::string& file, int16_t size) {
        caster_.settingsFolder = folder;
        caster_.SettingsFile = file;
        caster_.RenderWidth = caster_.RenderHeight = size;
    }
    void askHeavy() { ask(folder_.path(), "heavy.lfs", 2000); }

    // qWaitFor processes Qt events while it polls, so queued deliveries run during the wait. It
    // returns false on timeout.
    bool settled() {
        return QTest::qWaitFor([&] { return !worker_->busy(); }, kWaitMs);
    }

    ScratchFolder folder_{"render_worker_test"};
    Halocaster caster_;
    // Declared after caster_, so the worker is destroyed before the Halocaster it refers to.
    std::unique_ptr<RenderWorker> worker_ = std::make_unique<RenderWorker>(caster_);
    int raised_ = 0;
    QThread* raisedOn_ = nullptr;
};

TEST_F(RenderWorkerTest, DeliversWhatRenderGivesBackOnTheCallersThread) {
    const struct {
        const char* file;
        int16_t size;
    } cases[] = {
        {"soft_glow.lfs", 65},  // a picture
        {"missing.lfs", 40},    // a black picture and why
        {"nebula.lfs", 5000},   // no picture and why
    };
    // Each case is first rendered synchronously with Render() on a separate Halocaster with the
    // same settings. That result is what the worker must deliver.
    for (const auto& c : cases) {
        Halocaster reference;
        reference.settingsFolder = samplesFolder();
        reference.SettingsFile = c.file;
        reference.RenderWidth = reference.RenderHeight = c.size;
        reference.NoiseOn = true;
        reference.NoiseType = 3;
        reference.NoiseAmount = 150;
        reference.Render();

        ask(samplesFolder(), c.file, c.size);
        caster_.NoiseOn = true;
        caster_.NoiseType = 3;
        caster_.NoiseAmount = 150;
        raised_ = 0;
        worker_->start();
        // Delivery is asynchronous, so start() must return before the callback runs.
        EXPECT_EQ(raised_, 0) << c.file << ": nothing is delivered before start() returns";
        EXPECT_TRUE(worker_->busy());
        // What the properties say from now on is for the next render.
        ask(samplesFolder(), "lens_flare.lfs", 20);
        caster_.NoiseType = 0;
        ASSERT_TRUE(settled()) << c.file;
        EXPECT_EQ(raised_, 1) << c.file;
        EXPECT_EQ(raisedOn_, QThread::currentThread()) << c.file;
        EXPECT_EQ(caster_.lastError(), reference.lastError()) << c.file;
        EXPECT_TRUE(caster_.RenderResult() == reference.RenderResult()) << c.file;
    }
}

TEST_F(RenderWorkerTest, ANewStartReplacesTheRunningRender) {
    askHeavy();
    worker_->start();
    // The second start comes while the heavy render is still running. Only the small picture may
    // arrive.
    QTest::qWait(20);
    ask(samplesFolder(), "bright_star.lfs", 48);
    worker_->start();
    ASSERT_TRUE(settled());
    // Waiting for the thread and then flushing events catches any late delivery from the replaced
    // render before the count.
    ASSERT_TRUE(worker_->waitForThread(kWaitMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(raised_, 1);
    EXPECT_EQ(caster_.RenderResult().r.xBound(), 48);
    EXPECT_EQ(caster_.lastError(), "");
}

TEST_F(RenderWorkerTest, ACancelledRenderDeliversNothingAndFreesTheThreadAtOnce) {
    ask(samplesFolder(), "soft_glow.lfs", 30);
    worker_->start();
    ASSERT_TRUE(settled());
    const RgbPlanes before = caster_.RenderResult();

    askHeavy();
    worker_->start();
    QTest::qWait(50);
    worker_->cancel();
    // busy() must turn false as soon as cancel() returns. The single delivery counted below is the
    // earlier soft_glow render, and its result must be left unchanged.
    EXPECT_FALSE(worker_->busy());
    // The heavy render would take far longer than this.
    EXPECT_TRUE(worker_->waitForThread(5000));
    QTest::qWait(50);
    EXPECT_EQ(raised_, 1);
    EXPECT_TRUE(caster_.RenderResult() == before);
}

TEST_F(RenderWorkerTest, DestroyedWhileRenderingItStopsAndDeliversNothing) {
    askHeavy();
    worker_->start();
    QTest::qWait(50);
    // Destroying the worker mid-render must neither deliver nor block. The wait gives any stray
    // queued delivery a chance to show up.
    worker_.reset();
    QTest::qWait(50);
    EXPECT_EQ(raised_, 0);
}

TEST_F(RenderWorkerTest, TheProgramComingToItsEndStopsTheRender) {
    askHeavy();
    worker_->start();
    // The application is told to quit 50 ms after the event loop starts. By the time exec()
    // returns, the worker must already have stopped its thread.
    QTimer::singleShot(50, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    EXPECT_FALSE(worker_->busy());
    EXPECT_TRUE(worker_->waitForThread(0)) << "the thread is done before exec() returns";
    QCoreApplication::processEvents();
    EXPECT_EQ(raised_, 0);
}

}  // namespace
}  // namespace wex::halo

int main(int argc, char** argv) {
    // The application object is created before the tests, because the worker and QTest need a Qt
    // event loop and thread objects.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
