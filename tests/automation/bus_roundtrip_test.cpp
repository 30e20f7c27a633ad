// The host link end to end: a real wexfield-host on a private bus, called
// through DBusHostObject and through hand-made messages.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <random>

#include "automation/bus_names.h"
#include "automation/dbus_host_object.h"
#include "automation/wire.h"
#include "forged_arrays.h"
#include "private_bus.h"

namespace wex {
namespace {

using testing::HostProcess;
using testing::PrivateBus;

// Fills every byte from data() up to size(), including the spare column and row, from a seeded
// generator. The same bounds and seed always give the same plane, so a test can rebuild its
// expected values.
Plane randomPlane(int32_t xb, int32_t yb, uint32_t seed) {
    Plane p(xb, yb);
    std::mt19937 rng(seed);
    for (size_t i = 0; i < p.size(); ++i)
        p.data()[i] = static_cast<uint8_t>(rng());
    return p;
}

// Each test gets its own private bus with a headless demo host on it, then a connection and a
// typed client. The host must be up before DBusHostObject::connect, which throws HostNotRunning
// when no host answers. Members are destroyed in reverse order, so the bus outlives the host
// process and the client.
class BusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host_ = std::make_unique<HostProcess>(bus_, QStringList{"--headless", "--demo"});
        conn_ = bus_.connect();
        client_ = DBusHostObject::connect(conn_);
    }

    // Sends a hand-built call that bypasses DBusHostObject, so a test can use any name or argument
    // list. It returns the reply or error message as it arrives instead of throwing.
    QDBusMessage rawCall(const QString& method, const QVariantList& args = {},
                         const char* path = bus::kHostPath,
                         const char* iface = bus::kHostInterface) {
        QDBusMessage m = QDBusMessage::createMethodCall(bus::kHostService, path, iface, method);
        m.setArguments(args);
        return conn_.call(m);
    }
    // Reads the host's record of calls as formatted text lines; QList::value gives an empty list
    // if the reply carries no argument.
    QStringList callLog() {
        return rawCall("CallLog", {}, bus::kControlPath, bus::kControlInterface)
            .arguments()
            .value(0)
            .toStringList();
    }
    bool hostAlive() { return host_->process().state() == QProcess::Running; }

    PrivateBus bus_;
    std::unique_ptr<HostProcess> host_;
    // QDBusConnection cannot be built without a name; SetUp assigns the private bus connection
    // before any test uses it.
    QDBusConnection conn_{QString()};
    std::unique_ptr<DBusHostObject> client_;
};

// The typed client's answer is the reference value, and each spelling sent raw must return it. A
// name that matches no method in any case still gets the standard UnknownMethod error.
TEST_F(BusTest, NamesMatchWithoutRegardToCase) {
    const int32_t width = client_->Wex_BufferWidth();
    EXPECT_GT(width, 0);
    for (const char* name : {"WEX_BUFFERWIDTH", "wex_bufferwidth", "Wex_BufferWidth"}) {
        const QDBusMessage r = rawCall(name);
        ASSERT_EQ(r.type(), QDBusMessage::ReplyMessage) << name << r.errorMessage().toStdString();
        EXPECT_EQ(r.arguments().value(0).toInt(), width) << name;
    }
    const QDBusMessage unknown = rawCall("Wex_NoSuchMethod");
    EXPECT_EQ(unknown.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(unknown.errorName(), "org.freedesktop.DBus.Error.UnknownMethod");
}

// Each name from hostMethodNames() must appear quoted in the XML. "(iih)" is the plane argument:
// two int32 bounds and a Unix file descriptor.
TEST_F(BusTest, IntrospectionListsEveryMethod) {
    const QDBusMessage r =
        rawCall("Introspect", {}, bus::kHostPath, "org.freedesktop.DBus.Introspectable");
    ASSERT_EQ(r.type(), QDBusMessage::ReplyMessage);
    const QString xml = r.arguments().value(0).toString();
    for (const QString& name : hostMethodNames())
        EXPECT_TRUE(xml.contains("\"" + name + "\"")) << name.toStdString();
    EXPECT_TRUE(xml.contains("<arg type=\"(iih)\" direction=\"in\"/>"));
}

// Format_RGBA8888 stores bytes R, G, B, A in memory, so byte x*4+c of a scan line belongs to plane
// c in the planes array order. The strides of 97 and 89 spread samples over the whole picture
// without reading all sixteen million pixels per channel.
TEST_F(BusTest, LargePictureRoundTripsExactly) {
    QTemporaryDir dir;
    QImage img(4096, 4096, QImage::Format_RGBA8888);
    std::mt19937 rng(1);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<uint32_t*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            line[x] = rng();
    }
    const QString file = dir.filePath("big.png");
    ASSERT_TRUE(img.save(file, nullptr, 0));
    ASSERT_EQ(rawCall("LoadPicture", {file}, bus::kControlPath, bus::kControlInterface).type(),
              QDBusMessage::ReplyMessage);

    ASSERT_EQ(client_->Wex_BufferWidth(), 4096);
    ASSERT_EQ(client_->Wex_BufferHeight(), 4096);
    const Plane planes[4] = {client_->Wex_GetRBuffer(), client_->Wex_GetGBuffer(),
                             client_->Wex_GetBBuffer(), client_->Wex_GetABuffer()};
    for (int c = 0; c < 4; ++c) {
        ASSERT_EQ(planes[c].xBound(), 4096);
        ASSERT_EQ(planes[c].yBound(), 4096);
        for (int y = 0; y < 4096; y += 97)
            for (int x = 0; x < 4096; x += 89)
                ASSERT_EQ(planes[c](x, y), img.constScanLine(y)[x * 4 + c]) << c;
        // i runs up to 4096 inclusive, so the corner (4096, 4096) is checked as well.
        for (int i = 0; i <= 4096; ++i) {
            ASSERT_EQ(planes[c](4096, i), 0);  // spare column and row are transparent black
            ASSERT_EQ(planes[c](i, 4096), 0);
        }
    }
    // The spare column and row of changed are also random, but each row comparison covers only
    // bytes 0..4095 and y stops before 4096. The spare cells are therefore never compared.
    const Plane changed = randomPlane(4096, 4096, 5);
    client_->Wex_SetGBuffer(changed);
    const Plane back = client_->Wex_GetGBuffer();
    for (int y = 0; y < 4096; ++y)
        ASSERT_EQ(0, std::memcmp(back.row(y), changed.row(y), 4096)) << y;
}

// The frame bound is the last frame index, so CreateNewAnBr(99) and FrameStack(256, 256, 99) mean
// frames 0 through 99, which is 100 frames.
TEST_F(BusTest, HundredFrameAnimatedBrushRoundTrips) {
    client_->Wex_CreateEmptyBrush(256, 256);
    ASSERT_EQ(client_->Wex_GetBrushWidth(), 256);
    client_->Wex_CreateNewAnBr(99);
    ASSERT_EQ(client_->Wex_GetAnimbrush_Totalframes(), 99);
    FrameStack sent(256, 256, 99);
    std::mt19937 rng(3);
    for (int f = 0; f <= 99; ++f)
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                sent(x, y, f) = static_cast<uint8_t>(rng());
    client_->Wex_SeAnimtBrush_B(sent);
    const FrameStack got = client_->Wex_GetAnimbrush_B();
    EXPECT_EQ(got, sent);
    const FrameStack red = client_->Wex_GetAnimbrush_R();
    EXPECT_EQ(red.fBound(), 99);
    // The red stack was never written after the brush was created, so every byte, including spare
    // cells, must read zero.
    EXPECT_TRUE(std::all_of(red.data(), red.data() + red.size(), [](uint8_t v) { return v == 0; }));
}

TEST_F(BusTest, EveryFamilyOfMethodsAnswers) {
    // Picture buffer
    const int32_t w = client_->Wex_BufferWidth(), h = client_->Wex_BufferHeight();
    EXPECT_EQ(client_->Wex_GetABuffer().xBound(), w);
    EXPECT_EQ(client_->Wex_GetRBuffer().yBound(), h);
    // The result is not checked; the call only has to return without throwing.
    client_->Wex_GetAlphabits();
    const Plane r = randomPlane(w, h, 9);
    client_->Wex_SetRBuffer(r);
    Plane rBack = client_->Wex_GetRBuffer();
    EXPECT_EQ(rBack(w / 2, h / 2), r(w / 2, h / 2));
    client_->Wex_SetBBuffer(r);
    EXPECT_EQ(client_->Wex_GetBBuffer()(1, 1), r(1, 1));

    // Custom brush
    client_->Wex_CreateEmptyBrush(5, 3);
    EXPECT_EQ(client_->Wex_GetBrushWidth(), 5);
    EXPECT_EQ(client_->Wex_GetBrushHeight(), 3);
    const Plane a = randomPlane(5, 3, 2);
    client_->Wex_SetBrushABuffer(a);
    Plane aBack = client_->Wex_GetBrushABuffer();
    EXPECT_EQ(aBack(4, 2), a(4, 2));
    // a's spare corner (5, 3) holds a random byte, yet it reads back as 0. The spare column and
    // row must come back zero whatever was sent.
    EXPECT_EQ(aBack(5, 3), 0);
    client_->Wex_SetBrushRBuffer(a);
    client_->Wex_SetBrushGBuffer(a);
    client_->Wex_SetBrushBBuffer(a);
    EXPECT_EQ(client_->Wex_GetBrushRBuffer()(2, 1), a(2, 1));
    EXPECT_EQ(client_->Wex_GetBrushGBuffer()(2, 1), a(2, 1));
    EXPECT_EQ(client_->Wex_GetBrushBBuffer()(2, 1), a(2, 1));
    client_->Wex_SetBrushMode("Paint");
    EXPECT_EQ(client_->Wex_GetBrushMode(), "Paint");
    client_->Wex_SetBrushSteps(7);
    EXPECT_EQ(client_->Wex_GetBrushSteps(), 7);
    client_->Wex_ActivateCustomBrush();
    EXPECT_THROW(client_->Wex_LoadBMPtoBrush("/no/such/file.bmp", false), HostError);
    EXPECT_THROW(client_->Wex_LoadTargatoBrush("/no/such/file.tga", true), HostError);

    // Animated brush: frame writes and the cursor
    client_->Wex_CreateNewAnBr(2);
    client_->Wex_SetAnimBrushRFrame(a, 1);
    client_->Wex_SetAnimBrushGFrame(a, 1);
    client_->Wex_SetAnimBrushBFrame(a, 2);
    client_->Wex_SetAnimBrushAFrame(a, 0);
    client_->Wex_Animbrush_Next();
    EXPECT_EQ(client_->Wex_GetAnimbrush_R()(4, 2, 1), a(4, 2));
    EXPECT_EQ(client_->Wex_GetAnimbrush_G()(4, 2, 1), a(4, 2));
    EXPECT_EQ(client_->Wex_GetAnimbrush_A()(3, 1, 0), a(3, 1));
    client_->Wex_SeAnimtBrush_R(FrameStack(5, 3, 2));
    client_->Wex_SeAnimtBrush_G(FrameStack(5, 3, 2));
    client_->Wex_SeAnimtBrush_A(FrameStack(5, 3, 2));

    // Force field
    client_->Wex_CreateFF();
    // Force-field planes must match the picture's bounds; 3x3 planes are rejected with HostError.
    client_->Wex_SetFF(Plane(w, h), Plane(w, h));
    EXPECT_THROW(client_->Wex_SetFF(Plane(3, 3), Plane(3, 3)), HostError);
    // Floats travel as doubles. 0.4f widens to a double that is not exactly 0.4, so it is compared
    // with double(0.4f).
    client_->Wex_SetFFSettings(2.5f, 0.4f, 0, 0, 0);
    const QDBusMessage ff =
        rawCall("ForceFieldSettings", {}, bus::kControlPath, bus::kControlInterface);
    ASSERT_EQ(ff.arguments().size(), 2);
    EXPECT_EQ(ff.arguments()[0].toDouble(), 2.5);
    EXPECT_EQ(ff.arguments()[1].toDouble(), double(0.4f));
    client_->Wex_FreeFF();

    // Status window and dialogs
    client_->Wex_StatusOpen("Loading");
    client_->Wex_Status(33.5);
    client_->Wex_StatusClose();
    client_->Wex_MessageBox("Hello there");
    const QStringList messages = rawCall("Messages", {}, bus::kControlPath, bus::kControlInterface)
                                     .arguments()
                                     .value(0)
                                     .toStringList();
    EXPECT_TRUE(messages.contains("Hello there"));
    // Tells the headless host which answer to give the next save dialog; the same is done for the
    // folder dialog below.
    rawCall("SetAnswer", {QString("save"), QString("/tmp/answer.raw")}, bus::kControlPath,
            bus::kControlInterface);
    EXPECT_EQ(client_->Wex_RequestFile_save("Save a Raw file", "", "raw(*.raw)|*.raw"),
              "/tmp/answer.raw");
    rawCall("SetAnswer", {QString("folder"), QString("/tmp")}, bus::kControlPath,
            bus::kControlInterface);
    EXPECT_EQ(client_->Wex_DirectoryBrowse("/home"), "/tmp");

    // Resources
    for (const char* role : {"background", "outline", "text", "textbackground", "trim"})
        EXPECT_GE(client_->Wex_GetInterfacePen(role), 0) << role;
    const QString temp = client_->Wex_GetTempDir();
    EXPECT_FALSE(temp.endsWith('/'));
    EXPECT_TRUE(QFileInfo(temp).isDir());
    // 0x0077 masks every group and other permission bit of QFileDevice::Permissions, so only owner
    // bits may be set.
    EXPECT_EQ(QFileInfo(temp).permissions() & 0x0077, 0) << "temp folder must be owner-only";
    client_->Wex_WallpaperFilename();
    const int32_t pw = client_->Wex_GetPaperWidth(), ph = client_->Wex_GetPaperHeight();
    const Plane bump = client_->Wex_GetBump();
    // Bounds are last indices, so a bump plane covering pw by ph pixels needs bounds of at least
    // pw-1 and ph-1.
    EXPECT_GE(bump.xBound(), pw - 1);
    EXPECT_GE(bump.yBound(), ph - 1);
    // Gradients 0 to 7 are each 256 by 3 (bounds 255 and 2); index 8 is out of range and must
    // throw.
    for (int16_t i = 0; i < 8; ++i) {
        const Plane g = client_->Wex_GetGradient(i);
        EXPECT_EQ(g.xBound(), 255);
        EXPECT_EQ(g.yBound(), 2);
    }
    EXPECT_THROW(client_->Wex_GetGradient(8), HostError);

    // Display
    client_->Wex_Refresh_BrushDisplays();
    // The call log prints floats in short form and planes by their bounds, as in "plane 5x3".
    EXPECT_TRUE(callLog().contains("Wex_SetFFSettings(2.5, 0.4, 0, 0, 0)"));
    EXPECT_TRUE(callLog().contains("Wex_SetBrushABuffer(plane 5x3)"));
}

// A window object that records the host's Show call.
class ShowRecorder : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "Wexfield.Form")
  public:
    // Each Show call appends its rectangle, so a test can see that the host called and with what
    // geometry.
    QList<QRect> shows;
  public slots:
    // Q_SCRIPTABLE together with ExportScriptableSlots is what makes this slot callable over the
    // bus.
    Q_SCRIPTABLE void Show(int x, int y, int w, int h) { shows << QRect(x, y, w, h); }
};

// The window is passed to the host as this connection's unique name plus an object path. The
// host's Show call arrives asynchronously, so waitFor polls until one is recorded.
TEST_F(BusTest, HandedOverWindowIsShownByTheHost) {
    ShowRecorder window;
    ASSERT_TRUE(
        conn_.registerObject("/Forms/Test", &window, QDBusConnection::ExportScriptableSlots));
    client_->Wex_SendFormObject(FormRef{conn_.baseService(), "/Forms/Test"}, 0);
    EXPECT_TRUE(testing::waitFor([&] { return !window.shows.isEmpty(); }));
    EXPECT_TRUE(callLog().contains("Wex_SendFormObject(form /Forms/Test, 0)"));
}

// The launched program registers its window once it has started, so the test waits for that call
// before searching for its process.
TEST_F(BusTest, APluginThatDiesDoesNotTakeTheHostDown) {
    const QDBusMessage launched =
        rawCall("Launch", {QString("Gridreel_pb")}, bus::kControlPath, bus::kControlInterface);
    ASSERT_EQ(launched.type(), QDBusMessage::ReplyMessage) << launched.errorMessage().toStdString();
    ASSERT_TRUE(testing::waitFor(
        [&] { return callLog().contains("Wex_SendFormObject(form /Forms/Gridreel, 0)"); }));
    // The program is the one process on this private bus besides the host and
    // the test: kill it by its process id, leaving other tests' programs be.
    QDBusConnectionInterface* names = conn_.interface();
    QSet<uint> programs;
    // Only unique names, which start with ':', map to connections; a QSet collapses several
    // connections of the same process into one pid.
    for (const QString& name : names->registeredServiceNames().value())
        if (name.startsWith(':')) programs << names->servicePid(name).value();
    programs.remove(static_cast<uint>(host_->process().processId()));
    programs.remove(static_cast<uint>(::getpid()));
    ASSERT_EQ(programs.size(), 1);
    ASSERT_EQ(::kill(static_cast<pid_t>(*programs.begin()), SIGKILL), 0);
    // qWait keeps the event loop running while the host notices that its peer has gone.
    QTest::qWait(200);
    EXPECT_TRUE(hostAlive());
    EXPECT_GT(client_->Wex_BufferWidth(), 0);
    // A name that looks like a path is refused with an error; the host must not run it.
    const QDBusMessage unknown =
        rawCall("Launch", {QString("../../bin/sh")}, bus::kControlPath, bus::kControlInterface);
    EXPECT_EQ(unknown.type(), QDBusMessage::ErrorMessage);
    EXPECT_TRUE(unknown.errorMessage().contains("not one of the suite's programs"));
}

using testing::arrayArgument;

// For bounds bw, bh a plane holds (bw+1)*(bh+1) bytes; bounds 5,3 give 6*4 = 24. "2^31 bytes" is
// 65536*32768. The last case asks for 65536*65536 bytes per frame with a frame bound of -1, which
// means zero frames. Each case must fail with InvalidArgs and leave the host running.
TEST_F(BusTest, MalformedArgumentsAreRefusedAndChangeNothing) {
    const Plane before = client_->Wex_GetBrushRBuffer();
    const int32_t bw = before.xBound(), bh = before.yBound();
    const size_t right = size_t(bw + 1) * size_t(bh + 1);
    struct Case {
        const char* what;
        QString method;
        QVariantList args;
    };
    const int shortFd = testing::zeroMemfd(right - 1, true);
    const int unsealedFd = testing::zeroMemfd(right, false);
    const int emptyFd = testing::zeroMemfd(0, true);
    const Case cases[] = {
        {"wrong type", "Wex_SetBrushRBuffer", {QString("not a plane")}},
        {"wrong scalar type", "Wex_SetBrushSteps", {QString("7")}},
        {"missing argument", "Wex_SetBrushRBuffer", {}},
        {"short memfd", "Wex_SetBrushRBuffer", {arrayArgument({bw, bh}, shortFd)}},
        {"unsealed memfd", "Wex_SetBrushRBuffer", {arrayArgument({bw, bh}, unsealedFd)}},
        {"negative bounds", "Wex_SetBrushRBuffer", {arrayArgument({-5, bh}, emptyFd)}},
        {"2^31 bytes", "Wex_SetBrushRBuffer", {arrayArgument({65535, 32767}, emptyFd)}},
        {"frames for a plane", "Wex_SeAnimtBrush_R", {arrayArgument({bw, bh}, emptyFd)}},
        {"no frames of 2^32 bytes",
         "Wex_SeAnimtBrush_R",
         {arrayArgument({65535, 65535, -1}, emptyFd)}},
    };
    for (const Case& c : cases) {
        const QDBusMessage r = rawCall(c.method, c.args);
        EXPECT_EQ(r.type(), QDBusMessage::ErrorMessage) << c.what;
        EXPECT_EQ(r.errorName(), "org.freedesktop.DBus.Error.InvalidArgs") << c.what;
        ASSERT_TRUE(hostAlive()) << c.what;
    }
    // Several cases share emptyFd, so descriptors are closed only after every case has run.
    for (int fd : {shortFd, unsealedFd, emptyFd})
        ::close(fd);
    EXPECT_EQ(client_->Wex_GetBrushRBuffer(), before);
    EXPECT_NE(client_->Wex_GetBrushSteps(), 0x7fff);
}

// With no host on the bus, connect must give up within two seconds and throw an exception whose
// message has a fixed prefix.
TEST(BusWithoutHost, FailsFastWithAPlainMessage) {
    PrivateBus bus;
    QElapsedTimer t;
    t.start();
    try {
        DBusHostObject::connect(bus.connect());
        FAIL() << "connected to a host that is not there";
    } catch (const HostNotRunning& e) {
        EXPECT_LT(t.elapsed(), 2000);
        EXPECT_TRUE(QString(e.what()).startsWith("Wexfield is not running: ")) << e.what();
    }
}

// A second host on the same bus must exit with a nonzero code, mention "taken" in its merged
// output, and leave the first host running.
TEST(BusWithTwoHosts, SecondHostSaysTheNameIsTakenAndExits) {
    PrivateBus bus;
    HostProcess first(bus);
    QProcess second;
    second.setProcessEnvironment(bus.environment());
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(testing::hostExecutable(), {"--headless"});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_NE(second.exitCode(), 0);
    EXPECT_TRUE(QString(second.readAll()).contains("taken"));
    EXPECT_EQ(first.process().state(), QProcess::Running);
}

}  // namespace
}  // namespace wex

// The application object is created before the tests run, so QTest::qWait and waitFor have an
// event loop to process.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "bus_roundtrip_test.moc"
