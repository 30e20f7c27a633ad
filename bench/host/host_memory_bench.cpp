// How much memory the host takes above its idle state while it loads a
// 4096 x 4096 picture, as a multiple of the picture's own bytes (4 per pixel).
//
// Each file is loaded by a fresh host on a private bus through its control
// interface; the host's high-water mark (VmHWM) is read before and after the
// load. A host that holds exactly one copy of the picture in its own
// layout (four Planes of (W+1) x (H+1) bytes) shows a little over 1.0.
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>

#include "host/codec/bmp.h"
#include "host/codec/targa.h"
#include "private_bus.h"

namespace {

using namespace wex::testing;

constexpr int kSide = 4096;
constexpr double kPictureBytes = 4.0 * kSide * kSide;

// The field of /proc/PID/status, in bytes.
double statusBytes(qint64 pid, const char* field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ')[0].toDouble() * 1024;
    return -1;
}

wex::codec::RgbaImage testPicture() {
    wex::codec::RgbaImage image(kSide, kSide);
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            uint8_t* p = image.pixel(x, y);
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t(x ^ y);
            p[3] = uint8_t(x + y);
        }
    return image;
}

void writeBytes(const QString& path, const std::vector<uint8_t>& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

// The host's peak above its idle peak while it loads path, in bytes.
double loadPeak(PrivateBus& bus, const QString& path) {
    HostProcess host(bus, {"--headless"});
    QDBusConnection conn = bus.connect();
    controlCall(conn, "Messages");  // the host is up and idle
    const qint64 pid = host.process().processId();
    const double idle = statusBytes(pid, "VmHWM");
    const QDBusMessage reply = controlCall(conn, "LoadPicture", {path});
    if (reply.type() == QDBusMessage::ErrorMessage)
        throw std::runtime_error(reply.errorMessage().toStdString());
    return statusBytes(pid, "VmHWM") - idle;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        QTemporaryDir dir;
        const wex::codec::RgbaImage picture = testPicture();
        const QString png = dir.filePath("p.png"), bmp32 = dir.filePath("p32.bmp"),
                      bmp24 = dir.filePath("p24.bmp"), tga = dir.filePath("p.tga");
        QImage(picture.pixels.data(), kSide, kSide, kSide * 4, QImage::Format_RGBA8888).save(png);
        writeBytes(bmp32, wex::codec::encodeBmp(picture, {32}));
        writeBytes(bmp24, wex::codec::encodeBmp(picture, {24}));
        writeBytes(tga, wex::codec::encodeTarga(picture, {32, true}));
        PrivateBus bus;
        std::printf("Host peak above idle while loading a %d x %d picture (%.1f MB of pixels)\n",
                    kSide, kSide, kPictureBytes / 1e6);
        for (const auto& [name, path] : {std::pair{"BMP, 32 bits", bmp32},
                                         {"BMP, 24 bits", bmp24},
                                         {"Targa, 32 bits RLE", tga},
                                         {"PNG", png}}) {
            const double peak = loadPeak(bus, path);
            std::printf("  %-20s %7.1f MB  %.2f x the picture\n", name, peak / 1e6,
                        peak / kPictureBytes);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "host_memory_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
