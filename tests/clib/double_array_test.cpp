#include "clib/double_array.h"

#include "tests/support/fixture.h"

namespace {

TEST(DoubleArray, TravelsThroughANumberListInChannelOrder) {
    CDoubleArray source;
    std::ranges::copy(std::array{1.0, -2.5, 3.0}, source.Alloc(3).begin());
    CDoubleArray copy;
    copy.Alloc(5);
    copy.FromNumberList(source.ToNumberList());
    EXPECT_EQ(std::vector(copy.Values().begin(), copy.Values().end()),
              (std::vector{1.0, -2.5, 3.0}));
    EXPECT_EQ(sim::LiveObjects("NumberList"), 0);
}

TEST(DoubleArray, RaisesRatherThanLoseValues) {
    CDoubleArray array;
    EXPECT_EQ(test::FailureOf([&] { array.Alloc(size_t{1} << 29); }), E_OUTOFMEMORY);
    EXPECT_EQ(test::FailureOf([&] { array.FromNumberList(nullptr); }), E_POINTER);

    array.Alloc(2);
    sim::Fail("NumberList.Add", E_ABORT, {.after = 1});
    EXPECT_EQ(test::FailureOf([&] { array.ToNumberList(); }), E_ABORT);
    sim::Fail("NumberList.Create");
    EXPECT_EQ(test::FailureOf([&] { array.ToNumberList(); }), E_POINTER);
    array.Free();
    EXPECT_FALSE(array.ToNumberList());
}

}  // namespace
