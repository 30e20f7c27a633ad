// The editor as a real program on a real bus, started by the stand-in host.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include "automation/bus_names.h"
#include "private_bus.h"

namespace wex {
namespace {

using testing::HostProcess;
using testing::PrivateBus;

using testing::callLog;
using testing::controlCall;

// The bus names that answer Unload on the editor's window path.
QString editorOwner(QDBusConnection& conn) {
    // Goes through every unique bus name (those starting with ':') except this test's own
    // connection. It returns the first whose introspection data for the editor's window path
    // mentions the form interface; an empty string means none did.
    for (const QString& name : conn.interface()->registeredServiceNames().value()) {
        if (!name.startsWith(':') || name == conn.baseService()) continue;
        QDBusMessage ping = QDBusMessage::createMethodCall(
            name, "/Forms/Cadenza", "org.freedesktop.DBus.Introspectable", "Introspect");
        // A name with nothing at that path gives an error reply rather than a ReplyMessage, so it
        // is skipped.
        const QDBusMessage reply = conn.call(ping);
        if (reply.type() == QDBusMessage::ReplyMessage &&
            reply.arguments().value(0).toString().contains(bus::kFormInterface))
            return name;
    }
    return {};
}

TEST(CadenzaEndToEnd, StartedByTheDemoHostItImportsAllFramesAndHandsOver) {
    PrivateBus bus;
    HostProcess host(bus, {"--headless", "--demo"});
    QDBusConnection conn = bus.connect();
    const QDBusMessage launched = controlCall(conn, "Launch", {"Cadenza_pb"});
    ASSERT_EQ(launched.type(), QDBusMessage::ReplyMessage) << launched.errorMessage().toStdString();

    const QString handOver = "Wex_SendFormObject(form /Forms/Cadenza, 0)";
    // Waits until at least five Wex_GetInterfacePen calls are logged, which the checks below
    // expect to come after the hand-over.
    ASSERT_TRUE(testing::waitFor([&] {
        return callLog(conn).filter("Wex_GetInterfacePen").size() >= 5;
    })) << callLog(conn).join("\n").toStdString();
    const QStringList calls = callLog(conn);
    const int at = static_cast<int>(calls.indexOf(handOver));
    // At least 13 calls must come before the hand-over so that the 14-entry slice below starts at
    // index 0 or later.
    ASSERT_GE(at, 13) << calls.join("\n").toStdString();
    QStringList names;
    // Keeps only the method name of each call, the text before its first '('. The slice is the 13
    // calls before the hand-over and the hand-over itself.
    for (const QString& call : calls.mid(at - 13, 14))
        names << call.section('(', 0, 0);
    EXPECT_EQ(names, QStringList({"Wex_GetBrushHeight", "Wex_GetBrushWidth", "Wex_GetBrushHeight",
                                  "Wex_GetBrushWidth", "Wex_GetBrushRBuffer", "Wex_GetBrushGBuffer",
                                  "Wex_GetBrushBBuffer", "Wex_GetBrushABuffer",
                                  "Wex_GetAnimbrush_Totalframes", "Wex_GetAnimbrush_R",
                                  "Wex_GetAnimbrush_G", "Wex_GetAnimbrush_B", "Wex_GetAnimbrush_A",
                                  "Wex_SendFormObject"}));
    // Joins the five calls right after the hand-over and requires all five to be
    // Wex_GetInterfacePen.
    EXPECT_EQ(calls.mid(at + 1, 5).join(" ").count("Wex_GetInterfacePen"), 5)
        << "the window themes itself once the host has shown it";
    // The host's message list must be empty, so the start-up showed the user nothing.
    EXPECT_TRUE(controlCall(conn, "Messages").arguments().value(0).toStringList().isEmpty());

    // Closing the window ends the program: its name leaves the bus.
    const QString owner = editorOwner(conn);
    ASSERT_FALSE(owner.isEmpty());
    // Sent without waiting for a reply; the test instead waits below for the name to leave the
    // bus.
    conn.call(
        QDBusMessage::createMethodCall(owner, "/Forms/Cadenza", bus::kFormInterface, "Unload"),
        QDBus::NoBlock);
    EXPECT_TRUE(
        testing::waitFor([&] { return !conn.interface()->isServiceRegistered(owner).value(); }));
}

TEST(CadenzaEndToEnd, WithoutABrushItEndsAfterItsMessage) {
    PrivateBus bus;
    HostProcess host(bus, {"--headless"});
    QProcess editor;
    editor.setProcessEnvironment(bus.environment());
    editor.start(testing::programExecutable("Cadenza_pb"));
    // With no --demo the editor is expected to find no brush and end on its own within 15 seconds,
    // with exit code 0.
    ASSERT_TRUE(editor.waitForFinished(15000));
    EXPECT_EQ(editor.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(editor.exitCode(), 0);
    const QString err = QString::fromLocal8Bit(editor.readAllStandardError());
    // Exactly one message line reaches standard error, and it is the no-brush text.
    EXPECT_EQ(err.count("message: "), 1) << err.toStdString();
    EXPECT_TRUE(err.contains("message: No custom brush defined\n")) << err.toStdString();
    QDBusConnection conn = bus.connect();
    // The host logs only the two size queries, so the editor asked nothing more once it found no
    // brush.
    EXPECT_EQ(callLog(conn), QStringList({"Wex_GetBrushHeight()", "Wex_GetBrushWidth()"}));
}

}  // namespace
}  // namespace wex

int main(int argc, char** argv) {
    // The QCoreApplication is made before any test runs, because the bus connections and the event
    // loop the tests use need one.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
