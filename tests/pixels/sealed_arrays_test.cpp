// Arrays over sealed bytes: copies share the bytes without copying them for
// as long as nobody writes, and a write anywhere stays where it was made.
#include <gtest/gtest.h>

#include <numeric>

#include "pixels/pixels.h"

namespace wex {
namespace {

// Only declared; each array type under test gets its own shape from a specialisation.
template <typename Array>
Array make();
template <>
Plane make<Plane>() {
    return Plane(4099, 2);  // several pages, rows that straddle them
}
template <>
FrameStack make<FrameStack>() {
    // With bounds of 63, 40 and 2 this is 64 x 41 elements per frame in three frames, 7872 bytes.
    return FrameStack(63, 40, 2);
}

// Fills every element, the spare ones included, with start, start + 1 and so on, wrapping after
// 255.
template <typename Array>
Array counting(uint8_t start) {
    Array a = make<Array>();
    std::iota(a.data(), a.data() + a.size(), start);
    return a;
}

template <typename Array>
class SealedArrays : public ::testing::Test {};
using ArrayTypes = ::testing::Types<Plane, FrameStack>;
TYPED_TEST_SUITE(SealedArrays, ArrayTypes);

TYPED_TEST(SealedArrays, CopiesOfASealedArrayShareItsBytesEvenAfterBeingRead) {
    TypeParam held = counting<TypeParam>(3);
    const TypeParam before = held;
    // A freshly built array has no sealed bytes until seal is called.
    ASSERT_EQ(held.sealedBytes(), nullptr) << "an ordinary array holds no sealed bytes";
    held.seal();
    const auto bytes = held.sealedBytes();
    ASSERT_NE(bytes, nullptr);
    // The sealed bytes hold exactly the array's elements.
    EXPECT_EQ(bytes->size(), held.size());
    EXPECT_EQ(held, before);

    const TypeParam copy = held;
    EXPECT_EQ(copy, before);  // reads every byte of both
    EXPECT_EQ(copy.sealedBytes(), bytes);
    EXPECT_EQ(held.sealedBytes(), bytes);
    held.seal();
    EXPECT_EQ(held.sealedBytes(), bytes) << "sealing unchanged bytes again makes no new ones";
    TypeParam assigned = make<TypeParam>();
    // Assigning over an array of the same shape takes the sealed bytes too, instead of copying
    // into the target's own memory.
    assigned = copy;
    EXPECT_EQ(assigned.sealedBytes(), bytes);
    EXPECT_EQ(assigned, before);
}

TYPED_TEST(SealedArrays, AWriteStaysInTheArrayItWasMadeIn) {
    TypeParam held = counting<TypeParam>(0);
    held.seal();
    const TypeParam original = counting<TypeParam>(0);
    TypeParam first = held;
    const TypeParam second = held;
    const size_t last = held.size() - 1;

    held.data()[last] = 200;  // the host changes its array after answering
    // The write drops the sealed bytes from the writer only; every copy made earlier keeps them
    // and the old values.
    EXPECT_EQ(held.sealedBytes(), nullptr);
    EXPECT_EQ(first, original);
    EXPECT_EQ(second, original);
    EXPECT_NE(first.sealedBytes(), nullptr) << "untouched copies still show the sealed bytes";

    first.data()[0] = 99;  // a caller writes into what it got
    EXPECT_EQ(first.sealedBytes(), nullptr);
    EXPECT_EQ(second, original);
    // The caller's write does not reach held, which keeps its own earlier change.
    EXPECT_EQ(held.data()[0], original.data()[0]);
    EXPECT_EQ(held.data()[last], 200);

    const TypeParam third = held;  // a copy of the changed array is a real copy
    EXPECT_EQ(third.sealedBytes(), nullptr);
    EXPECT_EQ(third, held);
    held.seal();
    // Sealing changed bytes makes new bytes, apart from those that second still shares.
    EXPECT_NE(held.sealedBytes(), second.sealedBytes());
    EXPECT_EQ(held, third);
}

TYPED_TEST(SealedArrays, AssigningOverAMappingOfTheSameSizeGivesTheNewElements) {
    TypeParam held = counting<TypeParam>(5);
    held.seal();
    // target now shares held's sealed bytes and has the same size as other.
    TypeParam target = held;
    const TypeParam other = counting<TypeParam>(77);
    target = other;
    EXPECT_EQ(target, other);
    EXPECT_EQ(target.sealedBytes(), nullptr);
    // The assignment wrote target's own elements, not the bytes held still shares.
    EXPECT_EQ(held, counting<TypeParam>(5));
}

TEST(SealedArrays, CopiesOutliveTheBytesTheyWereMappedFrom) {
    Plane copy;
    {
        Plane held(10, 10);
        held.fill(42);
        held.seal();
        copy = held;
        ASSERT_NE(copy.sealedBytes(), nullptr);
    }
    EXPECT_EQ(copy.sealedBytes(), nullptr) << "nobody holds the bytes any more";
    // The spare corner is kept as well, so fill had set it to 42.
    EXPECT_EQ(copy(10, 10), 42);
    copy(3, 3) = 1;
    EXPECT_EQ(copy(3, 3), 1);
}

TEST(SealedArrays, EmptyArraysSealAndCopy) {
    Plane empty;
    empty.seal();
    const Plane copy = empty;
    EXPECT_TRUE(copy.empty());
}

TEST(SealedArrays, BoundsMustMatchTheBytes) {
    // Six bytes, checked below against the element count of each shape.
    const auto bytes = SealedBytes::copyOf("abcdef", 6);
    struct Case {
        int32_t x, y, f;
        bool fits;
    };
    // An f of -2 marks a Plane case. Plane(1, 2) is 2 x 3 and Plane(2, 1) is 3 x 2, 6 bytes each;
    // Plane(1, 1) is 4; FrameStack(0, 0, 5) is 6 frames of one element and (0, 0, 4) is 5;
    // Plane(-1, -1) is empty, so none of 4, 5 or 0 fits the 6 bytes.
    for (const Case c : {Case{1, 2, -2, true}, Case{2, 1, -2, true}, Case{1, 1, -2, false},
                         Case{0, 0, 5, true}, Case{0, 0, 4, false}, Case{-1, -1, -2, false}}) {
        const auto build = [&] {
            if (c.f == -2) return Plane(c.x, c.y, bytes).size();
            return FrameStack(c.x, c.y, c.f, bytes).size();
        };
        if (c.fits) {
            EXPECT_EQ(build(), 6u) << c.x << "," << c.y << "," << c.f;
        } else {
            EXPECT_THROW(build(), SizeError) << c.x << "," << c.y << "," << c.f;
        }
    }
    const Plane p(1, 2, bytes);
    // With a stride of 2, element (1, 2) is byte 2 * 2 + 1 = 5, the last of the six.
    EXPECT_EQ(p(1, 2), 'f');
}

}  // namespace
}  // namespace wex
