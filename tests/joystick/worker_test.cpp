#include "joystick/worker.h"

#include <atomic>

#include "clib/com/handle.h"

#include "tests/support/fixture.h"

namespace {

constexpr char kMove[] = "StepperServer.MoveRelative";
constexpr DWORD kSeveralCycles = 400;  // ms

class WorkerTest : public test::Fixture {
protected:
    void Start() { ASSERT_TRUE(worker.StartWorker({{7, {1, 2}}, {8, {3, 4}}}, {})); }

    static bool AwaitMoves(size_t count) {
        return test::WaitUntil([&] { return sim::Calls(kMove).size() >= count; });
    }

    std::atomic<bool> arrived = false;  // outlives the thread
    const com::Handle moveEnds{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    JoystickWorker worker;
};

TEST_F(WorkerTest, EachMoveHasItsOwnRangeWhichIsRestoredAlsoAfterAFailure) {
    sim::Fail(kMove, E_FAIL, {.times = 1});
    Start();
    worker.SetSpeeds({125, -50});
    ASSERT_TRUE(AwaitMoves(3));
    worker.StopWorker();

    std::vector<std::string> calls = sim::Calls("StepperServer.");
    calls.resize(9);
    EXPECT_THAT(calls,
                ElementsAre("Create()", "SetFrequencyRange(7, 550, 605)", "MoveRelative(7, 125)",
                            "SetFrequencyRange(7, 1, 2)", "SetFrequencyRange(8, 200, 200)",
                            "MoveRelative(8, -50)", "SetFrequencyRange(8, 3, 4)",
                            "SetFrequencyRange(7, 550, 605)", "MoveRelative(7, 125)"));
    EXPECT_EQ(sim::LiveObjects("StepperServer"), 0);
}

TEST_F(WorkerTest, APauseHoldsFromTheStartAndWaitsForTheMoveUnderWayWithinItsTimeOut) {
    constexpr DWORD kLongestMove = 5000;  // ms
    sim::Before(kMove, [&] {
        WaitForSingleObject(moveEnds.get(), kLongestMove);
        arrived = true;
    });
    Start();
    EXPECT_TRUE(worker.PauseWorker());
    EXPECT_TRUE(worker.PauseWorker());
    worker.SetSpeeds({10, 0});
    Sleep(kSeveralCycles);
    EXPECT_THAT(sim::Calls(kMove), IsEmpty());

    worker.ResumeWorker();
    ASSERT_TRUE(AwaitMoves(1));
    EXPECT_FALSE(worker.PauseWorker(1));
    EXPECT_FALSE(arrived);
    SetEvent(moveEnds.get());
    EXPECT_TRUE(worker.PauseWorker());
    EXPECT_TRUE(arrived);
    Sleep(kSeveralCycles);
    EXPECT_EQ(sim::Calls(kMove).size(), 1u);

    sim::StartJournal();
    worker.StopWorker();
    EXPECT_THAT(sim::Calls(), IsEmpty());
    EXPECT_EQ(sim::LiveObjects("StepperServer"), 0);
}

TEST_F(WorkerTest, NobodyWaitsForAWorkerWithoutAServerOrForEverForAStuckOne) {
    sim::Fail("StepperServer.Create", E_FAIL, {.times = 1});
    Start();
    ASSERT_TRUE(test::WaitUntil([] { return !sim::Calls("StepperServer.Create").empty(); }));
    worker.PauseWorker();
    worker.ResumeWorker();

    sim::Before(kMove, [&] {
        while (!arrived) Sleep(1);
    });
    Start();
    worker.SetSpeeds({10, 0});
    EXPECT_TRUE(AwaitMoves(1));
    worker.StopWorker(1);
    arrived = true;
    EXPECT_TRUE(test::WaitUntil([] { return sim::LiveObjects("StepperServer") == 0; }));
    EXPECT_EQ(sim::Calls(kMove).size(), 1u);
}

}  // namespace
