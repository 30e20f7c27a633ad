// A host model on a private temporary folder, and small Planes for its tests.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "host/model/host_model.h"

namespace wex::host::testing {

class HostModelTest : public ::testing::Test {
  protected:
    HostModelTest();

    QString file(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
    std::unique_ptr<HostModel> model_;
};

// A Plane whose every element, spare ones included, is the given value plus
// a pattern, so that a lost or moved byte shows.
Plane patterned(int32_t xBound, int32_t yBound, uint8_t seed);
FrameStack patterned(int32_t xBound, int32_t yBound, int32_t fBound, uint8_t seed);
// The Plane with its spare column and row set to 0.
Plane spareCleared(Plane plane);

// Checks that the spare column and row of every frame are 0.
::testing::AssertionResult spareIsZero(const Plane& plane);
::testing::AssertionResult spareIsZero(const FrameStack& frames);

// Expects fn to throw HostError whose method is `method` and whose reason
// contains `reason`.
template <typename F>
void expectHostError(F fn, const QString& method, const QString& reason) {
    try {
        fn();
        ADD_FAILURE() << "no HostError from " << method.toStdString();
    } catch (const HostError& e) {
        EXPECT_EQ(e.method(), method);
        EXPECT_TRUE(e.reason().contains(reason))
            << e.reason().toStdString() << " lacks " << reason.toStdString();
    }
}

}  // namespace wex::host::testing
