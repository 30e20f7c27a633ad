// Windows that remember their settings keep them, under test, in a folder of
// the test run's own: never in the user's, never from one run to the next.
#pragma once

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

namespace wex::testing {

class PrivateSettings : public ::testing::Environment {
  public:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path());
    }

  private:
    QTemporaryDir dir_;
};

// For a test file's namespace scope: registers the settings folder once.
inline ::testing::Environment* usePrivateSettings() {
    return ::testing::AddGlobalTestEnvironment(new PrivateSettings);
}

}  // namespace wex::testing
