// The host link against its limits, measured in one run against a real host
// on a private bus:
// - fetching a 4096 x 4096 picture's four planes, against copying the same
//   bytes once into four new planes (also with every byte read afterwards,
//   and a change sent and fetched back, to show what the mapping defers);
// - one small host call, against a bare ping of the host's connection and
//   against the cheapest call that reaches the host's object.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDBusError>
#include <QDBusMessage>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <vector>

#include "automation/bus_names.h"
#include "automation/dbus_host_object.h"
#include "private_bus.h"
#include "timing_reporter.h"

namespace {

constexpr int kSide = 4096;
constexpr int64_t kPlaneBytes = int64_t(kSide + 1) * (kSide + 1);

struct HostFixture {
    wex::testing::PrivateBus bus;
    std::unique_ptr<wex::testing::HostProcess> host;
    QDBusConnection conn{QString()};
    std::unique_ptr<wex::DBusHostObject> client;

    HostFixture() {
        host = std::make_unique<wex::testing::HostProcess>(bus, QStringList{"--headless"});
        conn = bus.connect();
        client = wex::DBusHostObject::connect(conn);
    }

    void loadBigPicture() {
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
    }
};

HostFixture& fixture() {
    static HostFixture f;
    return f;
}

// The host holding a 4096 x 4096 picture; the small calls do without it.
HostFixture& fixtureWithBigPicture() {
    static HostFixture& f = []() -> HostFixture& {
        fixture().loadBigPicture();
        return fixture();
    }();
    return f;
}

// Reads every byte, as a program's first pass over a fetched plane does.
uint64_t readAll(const wex::Plane& p) {
    return std::accumulate(p.data(), p.data() + p.size(), uint64_t{0});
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
    state.SetBytesProcessed(state.iterations() * 4 * kPlaneBytes);
}

void FetchFourPlanesOverTheBus(benchmark::State& state) {
    auto& host = *fixtureWithBigPicture().client;
    for (auto _ : state) {
        wex::Plane r = host.Wex_GetRBuffer(), g = host.Wex_GetGBuffer(), b = host.Wex_GetBBuffer(),
                   a = host.Wex_GetABuffer();
        benchmark::DoNotOptimize(r.data());
        benchmark::DoNotOptimize(a.data());
    }
    state.SetBytesProcessed(state.iterations() * 4 * kPlaneBytes);
}

// The mapping defers the pages' cost to the first reads: both sides read
// every byte once here.
void CopyFourPlanesInMemoryAndRead(benchmark::State& state) {
    const wex::Plane source(kSide, kSide);
    for (auto _ : state) {
        uint64_t sum = 0;
        wex::Plane copies[4];
        for (wex::Plane& copy : copies) {
            copy = wex::Plane(kSide, kSide);
            std::memcpy(copy.data(), source.data(), source.size());
            sum += readAll(copy);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * 4 * kPlaneBytes);
}

void FetchFourPlanesOverTheBusAndRead(benchmark::State& state) {
    auto& host = *fixtureWithBigPicture().client;
    for (auto _ : state) {
        const wex::Plane planes[4] = {host.Wex_GetRBuffer(), host.Wex_GetGBuffer(),
                                      host.Wex_GetBBuffer(), host.Wex_GetABuffer()};
        uint64_t sum = 0;
        for (const wex::Plane& p : planes)
            sum += readAll(p);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * 4 * kPlaneBytes);
}

// A plane the program changed, sent and fetched back: the host stores it and
// seals it anew for the fetch.
void SendAndFetchOnePlane(benchmark::State& state) {
    auto& host = *fixtureWithBigPicture().client;
    wex::Plane mine = host.Wex_GetGBuffer();
    uint8_t round = 0;
    for (auto _ : state) {
        mine(1, 1) = ++round;
        host.Wex_SetGBuffer(mine);
        const wex::Plane back = host.Wex_GetGBuffer();
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(state.iterations() * kPlaneBytes);
}

void CopyOnePlaneInMemory(benchmark::State& state) {
    const wex::Plane source(kSide, kSide);
    for (auto _ : state) {
        wex::Plane copy(kSide, kSide);
        std::memcpy(copy.data(), source.data(), source.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * kPlaneBytes);
}

// The floor of any host call: a round trip to the host's connection that
// its bus library answers by itself.
QDBusMessage pingOfTheHost() {
    return QDBusMessage::createMethodCall(wex::bus::kHostService, wex::bus::kHostPath,
                                          "org.freedesktop.DBus.Peer", "Ping");
}

void BarePingOfTheHost(benchmark::State& state) {
    HostFixture& f = fixture();
    const QDBusMessage ping = pingOfTheHost();
    for (auto _ : state) {
        const QDBusMessage reply = f.conn.call(ping);
        if (reply.type() != QDBusMessage::ReplyMessage) state.SkipWithError("no answer to Ping");
    }
}

void SmallHostCall(benchmark::State& state) {
    auto& host = *fixture().client;
    for (auto _ : state)
        benchmark::DoNotOptimize(host.Wex_GetBrushSteps());
}

// The small call, the ping and the cheapest call that reaches the host's
// object, taken in turn within each iteration (the order rotating), so that
// all three meet the same load on a shared machine; the ratios are of their
// median times. The cheapest call is a name the host does not know, refused
// by its dispatcher: unlike the ping, which the host's bus library answers on
// its bus thread, it is handed to the host's main thread, where the host's
// state lives, and its answer back to the bus thread.
void SmallCallPairedWithPingAndNoOp(benchmark::State& state) {
    HostFixture& f = fixture();
    const QDBusMessage pingCall = pingOfTheHost();
    const QDBusMessage noOpCall = QDBusMessage::createMethodCall(
        wex::bus::kHostService, wex::bus::kHostPath, wex::bus::kHostInterface, "Wex_NoSuchCall");
    const std::function<void()> kinds[] = {
        [&] { benchmark::DoNotOptimize(f.client->Wex_GetBrushSteps()); },
        [&] {
            if (f.conn.call(pingCall).type() != QDBusMessage::ReplyMessage)
                state.SkipWithError("no answer to Ping");
        },
        [&] {
            if (f.conn.call(noOpCall).errorName() !=
                QDBusError::errorString(QDBusError::UnknownMethod))
                state.SkipWithError("the host did not refuse the unknown call");
        }};
    std::vector<double> micros[3];
    size_t first = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < 3; ++i) {
            const size_t kind = (first + i) % 3;
            const auto start = std::chrono::steady_clock::now();
            kinds[kind]();
            micros[kind].push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count());
        }
        first = (first + 1) % 3;
    }
    if (micros[0].empty()) return;
    const auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    const double call = median(micros[0]), ping = median(micros[1]), noOp = median(micros[2]);
    state.counters["call_us"] = call;
    state.counters["ping_us"] = ping;
    state.counters["noop_us"] = noOp;
    state.counters["call_per_ping"] = call / ping;
    state.counters["call_per_noop"] = call / noOp;
    state.counters["noop_per_ping"] = noOp / ping;
}

BENCHMARK(CopyFourPlanesInMemory)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(FetchFourPlanesOverTheBus)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(CopyFourPlanesInMemoryAndRead)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
BENCHMARK(FetchFourPlanesOverTheBusAndRead)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
BENCHMARK(CopyOnePlaneInMemory)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(SendAndFetchOnePlane)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BarePingOfTheHost)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(SmallHostCall)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(SmallCallPairedWithPingAndNoOp)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0)
    ->UseRealTime();

void printRatio(const wex::bench::TimingReporter& t, const char* what, const char* measured,
                const char* reference, const char* goal) {
    const auto name = [](const char* n) { return std::string(n) + "/min_time:1.000/real_time"; };
    const double m = t.time(name(measured)), r = t.time(name(reference));
    if (m > 0 && r > 0) std::printf("%s = %.2f%s\n", what, m / r, goal);
}

void printRatios(const wex::bench::TimingReporter& t) {
    printRatio(t, "fetch of four planes / copy into four new planes", "FetchFourPlanesOverTheBus",
               "CopyFourPlanesInMemory", " (goal: at most 2)");
    printRatio(t, "fetch and read / copy and read", "FetchFourPlanesOverTheBusAndRead",
               "CopyFourPlanesInMemoryAndRead", "");
    printRatio(t, "send and fetch one changed plane / copy of one plane", "SendAndFetchOnePlane",
               "CopyOnePlaneInMemory", "");
    printRatio(t, "small host call / bare ping, timed apart", "SmallHostCall", "BarePingOfTheHost",
               "");
    const std::string paired = "SmallCallPairedWithPingAndNoOp/min_time:2.000/real_time";
    if (t.time(paired) > 0)
        std::printf(
            "paired medians: small host call %.0f us, bare ping %.0f us, no-op call of the "
            "host's object %.0f us\n"
            "  small host call / bare ping = %.2f (goal: at most 1.3)\n"
            "  small host call / no-op call of the host's object = %.2f\n"
            "  no-op call of the host's object / bare ping = %.2f\n",
            t.counter(paired, "call_us"), t.counter(paired, "ping_us"),
            t.counter(paired, "noop_us"), t.counter(paired, "call_per_ping"),
            t.counter(paired, "call_per_noop"), t.counter(paired, "noop_per_ping"));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return wex::bench::runWithSummary(argc, argv, wex::bench::TimingReporter::Clock::Real,
                                      printRatios);
}
