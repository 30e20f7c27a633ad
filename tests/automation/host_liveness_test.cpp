// A program's calls when its host hangs or goes away: each call fails in a
// time that fits it, naming itself, and a host that has gone is told apart
// from one that does not answer.
#include <gtest/gtest.h>

#include <signal.h>
#include <QCoreApplication>
#include <thread>

#include "automation/dbus_host_object.h"
#include "private_bus.h"

namespace wex {
namespace {

using testing::HostProcess;
using testing::PrivateBus;

class HostLiveness : public ::testing::Test {
  protected:
    void SetUp() override {
        host_ = std::make_unique<HostProcess>(bus_, QStringList{"--headless"});
        pid_ = static_cast<pid_t>(host_->process().processId());
    }
    void TearDown() override { ::kill(pid_, SIGCONT); }

    PrivateBus bus_;
    std::unique_ptr<HostProcess> host_;
    pid_t pid_ = 0;
};

TEST_F(HostLiveness, AHungHostFailsThePlainCallByName) {
    const auto client = DBusHostObject::connect(bus_.connect(), {.plainMs = 300, .dialogMs = -1});
    ASSERT_GT(client->Wex_BufferWidth(), 0);
    ASSERT_EQ(::kill(pid_, SIGSTOP), 0);
    try {
        client->Wex_GetRBuffer();
        FAIL() << "a stopped host answered";
    } catch (const HostClosed& e) {
        FAIL() << "a stopped host is not a closed one: " << e.what();
    } catch (const HostError& e) {
        EXPECT_EQ(e.method(), "Wex_GetRBuffer");
        EXPECT_TRUE(e.reason().contains("did not answer Wex_GetRBuffer")) << e.what();
    }
    ASSERT_EQ(::kill(pid_, SIGCONT), 0);
    EXPECT_GT(client->Wex_BufferWidth(), 0) << "the host answers again once it runs";
}

TEST_F(HostLiveness, AHostKilledDuringACallIsReportedClosed) {
    const auto client = DBusHostObject::connect(bus_.connect());
    bool told = false;
    client->onHostClosed([&] { told = true; });
    ASSERT_GT(client->Wex_BufferWidth(), 0);
    // A dialog call waits without limit: only the host's end can end it.
    ASSERT_EQ(::kill(pid_, SIGSTOP), 0);
    std::thread killer([pid = pid_] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::kill(pid, SIGKILL);
    });
    try {
        client->Wex_MessageBox("Anyone there?");
        ADD_FAILURE() << "a killed host answered";
    } catch (const HostClosed& e) {
        EXPECT_EQ(e.method(), "Wex_MessageBox");
        EXPECT_EQ(std::string(e.what()), "Wex_MessageBox: Wexfield has closed");
    }
    killer.join();
    EXPECT_TRUE(testing::waitFor([&] { return told; }, 10000));
    EXPECT_THROW(client->Wex_BufferWidth(), HostClosed);
}

}  // namespace
}  // namespace wex

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
