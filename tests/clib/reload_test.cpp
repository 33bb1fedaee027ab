// A host may free every server that it no longer uses and load it again, any number of times.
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
    ReloadTest() {
        EXPECT_TRUE(bench::TakeLinesOut());
        sim::StopJournal();  // it would grow with every round
    }
};

struct Held {
    int threadSlots;
    int threads;
    int handles;
    int heapBlocks;
    double heapBytes;

    bool operator==(const Held&) const = default;
};

void PrintTo(const Held& held, std::ostream* out) {
    *out << held.threadSlots << " slots, " << held.threads << " threads, " << held.handles
         << " handles, " << held.heapBlocks << " blocks of " << held.heapBytes << " bytes";
}

Held HeldNow() {
    const bench::Resources resources = bench::CountResources();
    return {resources.threadSlots, resources.threads, resources.handles, resources.heapBlocks,
            resources.heapBytes};
}

// A host that frees and loads a server once a minute runs for years, so a round may leave nothing
// behind: no thread slot, of which a process has little more than a thousand, no thread, no
// handle, no memory. The count begins after a few rounds, because the first ones start a thread
// and make records that the process keeps.
TEST_P(ReloadTest, LeavesNothingBehind) {
    constexpr int kWarmUpRounds = 10;
    constexpr int kRounds = 1200;
    constexpr int kRoundsBetweenCounts = 100;
    for (int round = 0; round < kWarmUpRounds; ++round) ASSERT_TRUE(bench::Reload(GetParam()));
    const Held before = HeldNow();
    for (int round = 1; round <= kRounds; ++round) {
        ASSERT_TRUE(bench::Reload(GetParam())) << "round " << round;
        if (round % kRoundsBetweenCounts != 0) continue;
        ASSERT_EQ(HeldNow(), before) << "after " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(All, ReloadTest, testing::ValuesIn(bench::Servers()),
                         [](const auto& test) { return test.param.name; });

}  // namespace
