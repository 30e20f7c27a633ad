// Fetching a 4096 x 4096 picture's four planes from a real host on a private
// bus, against copying the same bytes once in memory.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDBusMessage>
#include <QImage>
#include <QTemporaryDir>
#include <cstring>
#include <memory>
#include <vector>

#include "automation/bus_names.h"
#include "automation/dbus_host_object.h"
#include "private_bus.h"
#include "timing_reporter.h"

namespace {

constexpr int kSide = 4096;

struct HostFixture {
    wex::testing::PrivateBus bus;
    std::unique_ptr<wex::testing::HostProcess> host;
    std::unique_ptr<wex::DBusHostObject> client;

    HostFixture() {
        host = std::make_unique<wex::testing::HostProcess>(bus, QStringList{"--headless"});
        QDBusConnection conn = bus.connect();
        QTemporaryDir dir;
        QImage img(kSide, kSide, QImage::Format_RGBA8888);
        img.fill(QColor(10, 20, 30, 200));
        const QString file = dir.filePath("big.png");
        img.save(file);
        QDBusMessage load =
            QDBusMessage::createMethodCall(wex::bus::kHostService, wex::bus::kControlPath,
                                           wex::bus::kControlInterface, "LoadPicture");
        load << file;
        conn.call(load);
        client = wex::DBusHostObject::connect(conn);
    }
};

HostFixture& fixture() {
    static HostFixture f;
    return f;
}

void FetchFourPlanesOverTheBus(benchmark::State& state) {
    auto& host = *fixture().client;
    for (auto _ : state) {
        wex::Plane r = host.Wex_GetRBuffer(), g = host.Wex_GetGBuffer(), b = host.Wex_GetBBuffer(),
                   a = host.Wex_GetABuffer();
        benchmark::DoNotOptimize(r.data());
        benchmark::DoNotOptimize(a.data());
    }
    state.SetBytesProcessed(state.iterations() * 4 * int64_t(kSide + 1) * (kSide + 1));
}

// The reference: the same bytes copied once into four new planes, held
// together as a fetch holds them.
void CopyFourPlanesInMemory(benchmark::State& state) {
    const wex::Plane source(kSide, kSide);
    for (auto _ : state) {
        wex::Plane copies[4];
        for (wex::Plane& copy : copies) {
            copy = wex::Plane(kSide, kSide);
            std::memcpy(copy.data(), source.data(), source.size());
            benchmark::DoNotOptimize(copy.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * 4 * int64_t(kSide + 1) * (kSide + 1));
}

BENCHMARK(CopyFourPlanesInMemory)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(FetchFourPlanesOverTheBus)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void printRatio(const wex::bench::TimingReporter& t) {
    const double bus = t.time("FetchFourPlanesOverTheBus/min_time:1.000");
    const double copy = t.time("CopyFourPlanesInMemory/min_time:1.000");
    if (bus > 0 && copy > 0)
        std::printf("bus fetch / in-memory copy = %.2f (target: at most 4)\n", bus / copy);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return wex::bench::runWithSummary(argc, argv, wex::bench::TimingReporter::Clock::Real,
                                      printRatio);
}
