// A host may unload every server that it no longer uses and load it again, any number of times.
#include "sim/bench/reloads.h"
#include "sim/bench/resources.h"
#include "tests/support/fixture.h"

namespace bench {

void PrintTo(const Server& server, std::ostream* out) {
    *out << server.name;
}

}  // namespace bench

namespace {

class ReloadTest : public test::Fixture, public testing::WithParamInterface<bench::Server> {
protected:
    ReloadTest() { EXPECT_TRUE(bench::TakeLinesOut()); }
};

// A process has little more than a thousand slots, so a server that lost one at each load would
// exhaust them long before the end. The count begins after a few rounds, because the first ones
// start a thread that the process keeps.
TEST_P(ReloadTest, TakesNoThreadSlotsNorThreadsForGood) {
    constexpr int kWarmUpRounds = 10;
    constexpr int kRounds = 1200;
    constexpr int kRoundsBetweenCounts = 100;
    const auto held = [] {
        const bench::Resources resources = bench::CountResources();
        return std::pair(resources.threadSlots, resources.threads);
    };
    for (int round = 0; round < kWarmUpRounds; ++round) ASSERT_TRUE(bench::Reload(GetParam()));
    const auto before = held();
    for (int round = 1; round <= kRounds; ++round) {
        ASSERT_TRUE(bench::Reload(GetParam())) << "round " << round;
        if (round % kRoundsBetweenCounts != 0) continue;
        ASSERT_EQ(held(), before) << "after " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(All, ReloadTest, testing::ValuesIn(bench::Servers()),
                         [](const auto& test) { return test.param.name; });

}  // namespace
