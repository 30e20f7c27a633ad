// A long sequence loaded into the host as the sequence loader does it, frame
// by frame and channel by channel, with the host's window open against the
// host without a window, in the same run. The window's events run before
// every call, as they do between calls over the bus. Runs on any Qt
// platform; QT_QPA_PLATFORM=offscreen needs no display.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "automation/recording_host.h"
#include "host/codec/bmp.h"
#include "host/model/host_model.h"
#include "host/window/host_window.h"
#include "timing_reporter.h"
#include "utilities/sequence_loader.h"

namespace {

constexpr int kFrames = 150;
constexpr int kSide = 400;

// The folder of the issue that showed the cost: 150 files of 400 x 400.
const QStringList& sequence() {
    static QTemporaryDir dir;
    static const QStringList paths = [] {
        QStringList out;
        for (int f = 0; f < kFrames; ++f) {
            wex::codec::RgbaImage img(kSide, kSide);
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    uint8_t* p = img.pixel(x, y);
                    p[0] = uint8_t(x + f);
                    p[1] = uint8_t(y);
                    p[2] = uint8_t(f);
                    p[3] = 255;
                }
            const auto bytes = wex::codec::encodeBmp(img);
            const QString path = dir.filePath(QString("frame%1.bmp").arg(f, 3, 10, QChar('0')));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly)) std::abort();
            file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
            out << path;
        }
        return out;
    }();
    return paths;
}

void load(wex::host::HostModel& model) {
    wex::RecordingHost calls(model);
    calls.setListener([](const QString&) { QCoreApplication::processEvents(); });
    wex::loadSequence(calls, sequence(), wex::SequenceKind::Bmp, {});
}

void HostAlone(benchmark::State& state) {
    wex::host::HostModel model;
    for (auto _ : state)
        load(model);
}

void HostWithWindow(benchmark::State& state) {
    wex::host::HostModel model;
    wex::host::HostWindow window(model);
    window.show();
    for (auto _ : state)
        load(model);
}

BENCHMARK(HostAlone)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(HostWithWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

void printRatio(const wex::bench::TimingReporter& t) {
    const double alone = t.time("HostAlone/iterations:3");
    const double window = t.time("HostWithWindow/iterations:3");
    if (alone > 0)
        std::printf(
            "%d frames of %d x %d: host alone %.0f ms CPU, with its window %.0f ms, %.2fx "
            "(goal: under 1.5x)\n",
            kFrames, kSide, kSide, alone, window, window / alone);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // CPU time: the window's work is on this thread, and a shared machine's
    // load would blur the wall clock.
    return wex::bench::runWithSummary(argc, argv, wex::bench::TimingReporter::Clock::Cpu,
                                      printRatio);
}
