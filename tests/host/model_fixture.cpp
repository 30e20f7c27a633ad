/*
 * Builds the HostModelTest fixture and the helpers its tests share. Patterned fillers write bytes
 * everywhere, the spare last column and row included. spareCleared makes the copy a setter should
 * store, and spareIsZero checks a stored plane or every frame of a stack.
 */
#include "model_fixture.h"

namespace wex::host::testing {

// The model's temp folder is "temp" inside the fixture's directory dir_.
HostModelTest::HostModelTest()
    : model_(std::make_unique<HostModel>(HostModel::Options{dir_.filePath("temp")})) {}

Plane patterned(int32_t xBound, int32_t yBound, uint8_t seed) {
    Plane p(xBound, yBound);
    for (size_t i = 0; i < p.size(); ++i)
        p.data()[i] = static_cast<uint8_t>(seed + i * 7 + 1);
    return p;
}

FrameStack patterned(int32_t xBound, int32_t yBound, int32_t fBound, uint8_t seed) {
    FrameStack s(xBound, yBound, fBound);
    for (size_t i = 0; i < s.size(); ++i)
        s.data()[i] = static_cast<uint8_t>(seed + i * 5 + 1);
    return s;
}

// Takes the plane by value and zeroes its column xBound and its row yBound, the shape a setter
// should store.
Plane spareCleared(Plane plane) {
    for (int32_t y = 0; y <= plane.yBound(); ++y)
        plane(plane.xBound(), y) = 0;
    for (int32_t x = 0; x <= plane.xBound(); ++x)
        plane(x, plane.yBound()) = 0;
    return plane;
}

::testing::AssertionResult spareIsZero(const Plane& plane) {
    // An empty plane fails outright instead of passing with nothing to check.
    if (plane.empty()) return ::testing::AssertionFailure() << "empty plane";
    // Only cells on the last column or row are checked, and the first non-zero one is reported
    // with its value.
    for (int32_t y = 0; y <= plane.yBound(); ++y)
        for (int32_t x = 0; x <= plane.xBound(); ++x)
            if ((x == plane.xBound() || y == plane.yBound()) && plane(x, y) != 0)
                return ::testing::AssertionFailure()
                       << "spare (" << x << ", " << y << ") is " << int(plane(x, y));
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult spareIsZero(const FrameStack& frames) {
    if (frames.empty()) return ::testing::AssertionFailure() << "empty stack";
    for (int32_t f = 0; f <= frames.fBound(); ++f) {
        // The failing frame's index is appended to that plane's message.
        auto result = spareIsZero(frames.framePlane(f));
        if (!result) return result << " in frame " << f;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace wex::host::testing
