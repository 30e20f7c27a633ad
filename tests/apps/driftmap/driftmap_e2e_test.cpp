// Driftmap_pm against the stand-in host on a real bus: the host ends up
// holding the contour field of its demo picture, keeps it after the program
// has ended, and saves it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QImage>
#include <QTemporaryDir>

#include "automation/bus_names.h"
#include "forcefield/field_encoding.h"
#include "host/model/demo_data.h"
#include "private_bus.h"

namespace wex {
namespace {

using testing::HostProcess;
using testing::PrivateBus;

using testing::callLog;
using testing::controlCall;

// The greyscale picture `path` holds, against the picture part of `plane`.
int differingPixels(const QString& path, const Plane& plane) {
    // Converts the saved file to 8-bit greyscale, so each byte can be compared directly with the
    // plane's value at the same place.
    const QImage image = QImage(path).convertToFormat(QImage::Format_Grayscale8);
    // Gives -1 when the sizes differ, a value no count of differing pixels can take, so a test
    // expecting 0 fails rather than comparing pictures of different sizes.
    if (image.width() != plane.xBound() || image.height() != plane.yBound()) return -1;
    int differing = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            differing += image.constScanLine(y)[x] != plane(x, y);
    return differing;
}

TEST(DriftmapEndToEnd, HostHoldsAndSavesTheContourFieldOfItsPicture) {
    PrivateBus bus;
    HostProcess host(bus, {"--headless", "--demo"});
    QDBusConnection conn = bus.connect();
    QProcess program;
    program.setProcessEnvironment(bus.environment());
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(testing::programExecutable("Driftmap_pm"));
    ASSERT_TRUE(program.waitForStarted());

    QStringList calls;
    // Polls the host's call log until the settings call appears; the test takes that call as the
    // sign that the field has been handed over.
    const bool sent = testing::waitFor([&] {
        calls = callLog(conn);
        return calls.contains("Wex_SetFFSettings(1, 0.05, 0, 0, 0)");
    });
    ASSERT_TRUE(sent) << calls.join("\n").toStdString() << program.readAll().toStdString();
    const int fetched = static_cast<int>(calls.indexOf("Wex_GetAlphabits()"));
    const int handedOver =
        static_cast<int>(calls.indexOf("Wex_SendFormObject(form /Forms/ForceField, 0)"));
    const int field = static_cast<int>(calls.indexOf("Wex_SetFF(plane 640x480, plane 640x480)"));
    // indexOf gives -1 for a missing call, so this check needs all three calls present, in the
    // order alpha bits fetched, then form sent, then field planes.
    EXPECT_TRUE(fetched >= 0 && fetched < handedOver && handedOver < field)
        << calls.join("\n").toStdString();

    // Close the panel as the host would; the program ends and the host keeps
    // the field.
    const QString programName = testing::busNameOf(conn, program.processId());
    ASSERT_FALSE(programName.isEmpty());
    // Unload is sent without waiting for a reply, because the program ends in answer to it.
    conn.call(QDBusMessage::createMethodCall(programName, "/Forms/ForceField", bus::kFormInterface,
                                             "Unload"),
              QDBus::NoBlock);
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();

    QTemporaryDir dir;
    const QString xPath = dir.filePath("x.png"), yPath = dir.filePath("y.png");
    // The save is asked only after the program has exited, so the planes it writes show the host
    // kept the field on its own.
    const QDBusMessage saved = controlCall(conn, "SaveForceField", {xPath, yPath});
    ASSERT_NE(saved.type(), QDBusMessage::ErrorMessage) << saved.errorMessage().toStdString();

    const PlaneSet picture = host::demo::picture();
    const int32_t W = picture.r.xBound(), H = picture.r.yBound();
    // The expected planes are rebuilt in this process from the same demo picture, at the size of
    // its red plane.
    const forcefield::EncodedField expected = forcefield::encodeField(
        forcefield::BuildForceFields(W, H, picture.r, picture.g, picture.b).ContourField);
    EXPECT_EQ(differingPixels(xPath, expected.BX), 0);
    EXPECT_EQ(differingPixels(yPath, expected.BY), 0);
}

}  // namespace
}  // namespace wex

int main(int argc, char** argv) {
    // A core application is made before the tests run, since QProcess and the D-Bus calls in them
    // use it.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
