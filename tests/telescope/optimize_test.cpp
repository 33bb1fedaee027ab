#include <map>

#include "sim/front_end.h"
#include "tests/telescope/rig.h"

namespace {

using test::Triple;
using Levels = std::map<std::pair<long, long>, double>;

const std::string kMeasuring = "(time:150|Scanning for signal average...)";

class OptimizeTest : public test::TelescopeRig {
protected:
    // The level by azimuth and elevation.
    static void Light(Levels levels, double elsewhere = 500) {
        sim::SetSignalLevel([=](double) {
            const auto found = levels.find({Raw()[0], Raw()[1]});
            return found != levels.end() ? found->second : elsewhere;
        });
    }
    static void Configure(std::initializer_list<std::pair<std::string, std::string>> values) {
        test::WriteSettings("SignalOptimize", values);
    }
    static void ConfigureClimb() {
        Configure({{"NumSteppers", "2"},
                   {"Stepper1", "Teles_horizontal"},
                   {"Stepper2", "Teles_vertical"},
                   {"Stepper2Steps", "2"}});
    }

    long Run(decltype(&IZephOptimize::Optimize) strategy, Triple start) const {
        Place(start);
        sim::StartJournal();
        return Call(optimizer, strategy);
    }
    long Search(Triple start = {}) const { return Run(&IZephOptimize::SearchLight, start); }
    long Optimize(Triple start = {}) const { return Run(&IZephOptimize::Optimize, start); }

    static std::vector<std::string> Measurements() {
        return sim::Calls("DetectorFrontEnd.ScanSignalLevel");
    }

    com::Ptr<IZephOptimize> optimizer = com::Create<ZephOptimize, IZephOptimize>();
};

TEST_F(OptimizeTest, TestsThePointsOfEachCircleInOrder) {
    std::string seen;
    sim::SetSignalLevel([&](double) {
        seen += text::Format("%ld,%ld ", Raw()[0], Raw()[1]);
        return 5000.0;
    });
    EXPECT_EQ(Search({1000, 1000, 0}), 0);
    EXPECT_EQ(
        std::exchange(seen, ""),
        "1000,1000 1000,1003 1002,1002 1002,1000 1002,997 1000,997 997,997 997,999 997,1002 ");
    EXPECT_EQ(Raw(), (Triple{1000, 1000, 0}));

    // Without climb steppers this searches too, after a measurement of its own.
    Configure({{"RadialMaxTestCircles", "2"}, {"RadialSlices", "2"}, {"RadiusStep", "10"}});
    EXPECT_EQ(Optimize({-50, -50, 0}), 0);
    EXPECT_EQ(seen, "-50,-50 -50,-50 -50,-40 -49,-59 -50,-30 -49,-69 ");
    const std::vector<std::string> texts = Texts();
    EXPECT_THAT(std::vector(texts.begin(), texts.begin() + 5),
                ElementsAre(kMeasuring, kMeasuring, "(Searching for light...)",
                            "(Testing new position...)", kMeasuring));
}

TEST_F(OptimizeTest, TheSearchKeepsTheBestPointOnlyWhenItIsBrightEnough) {
    const struct {
        Levels levels;
        long result;
        Triple end;
    } cases[] = {
        {{{{0, 3}, 800}}, 1, {0, 3, 0}},  // the reference, not the level, reaches the minimum
        {{{{0, 3}, 799}}, 0, {0, 0, 0}},
        {{{{0, 3}, 800}, {{2, 2}, 999}}, 1, {0, 3, 0}},
        {{{{0, 3}, 800}, {{2, 2}, 1000}}, 1, {2, 2, 0}},
    };
    Configure({{"Threshold", "0.25"}});
    for (const auto& [levels, result, end] : cases) {
        Light(levels);
        EXPECT_EQ(Search(), result) << testing::PrintToString(levels);
        EXPECT_EQ(Raw(), end) << testing::PrintToString(levels);
    }
}

TEST_F(OptimizeTest, ClimbsEachStepperUpAndThenDown) {
    ConfigureClimb();
    Light({{{9, 1}, 600}, {{14, 1}, 659}, {{-1, 1}, 700}, {{-1, 3}, 769}, {{-1, -1}, 950}});
    EXPECT_EQ(Optimize({4, 1, 0}), 1);
    EXPECT_THAT(Moves(), ElementsAre("(2, 9)", "(2, 14)", "(2, -1)", "(2, -6)", "(2, -1)", "(3, 3)",
                                     "(3, -1)", "(3, -3)", "(3, -1)"));
    EXPECT_EQ(Texts().back(), "(Local optimum position reached.)");

    // Too dark, with a coarse and a fine climb of one motor.
    Configure({{"MinLevel", "1045.5"}, {"NumSteppers", "3"}, {"Stepper3", "Teles_horizontal"}});
    EXPECT_EQ(Optimize({4, 1, 0}), 0);
    EXPECT_EQ(Raw(), (Triple{4, 1, 0}));
    EXPECT_EQ(Texts().back(), "(Not enough intensity detected.\nMoved back to start position)");
}

TEST_F(OptimizeTest, EveryClimbEnds) {
    Light({}, 5000);
    Configure({{"NumSteppers", "40"}});
    for (int n = 1; n <= 17; ++n) Configure({{"Stepper" + std::to_string(n), "Teles_focus"}});
    EXPECT_EQ(Optimize(), 1);
    EXPECT_EQ(Measurements().size(), 1u + 16 * 2);

    Configure({{"Stepper2", "Unknown"}, {"Stepper1Steps", "0"}, {"Threshold", "0"}});
    EXPECT_EQ(Optimize(), 1);
    EXPECT_EQ(Measurements().size(), 1u + 1000 * 2);

    Configure({{"Stepper1Steps", "2000000000"}});
    EXPECT_EQ(Optimize(), 0);
    EXPECT_THAT(Moves(), ElementsAre("(4, 2000000000)"));
}

TEST_F(OptimizeTest, FailsInTheDarkAndWhenAnyMoveFails) {
    ConfigureClimb();
    for (const auto strategy : {&IZephOptimize::SearchLight, &IZephOptimize::Optimize}) {
        Light({}, 0);
        EXPECT_EQ(Run(strategy, {}), 0);
        EXPECT_THAT(Moves(), IsEmpty());
        EXPECT_THAT(Texts(), ElementsAre(kMeasuring));

        Light({{{0, 3}, 2000}, {{5, 0}, 2000}});
        ASSERT_EQ(Run(strategy, {}), 1);
        for (int move = 0, count = static_cast<int>(Moves().size()); move < count; ++move) {
            sim::Refuse("StepperServer.MoveAbsolute", {.after = move, .times = 1});
            EXPECT_EQ(Run(strategy, {}), 0) << move;
        }
    }

    sim::Fail("DetectorFrontEnd.Create");
    optimizer = com::Create<ZephOptimize, IZephOptimize>();
    EXPECT_EQ(test::FailureOf([&] { Optimize(); }), E_POINTER);
}

TEST_F(OptimizeTest, UsesPutValuesInTheWholeProcessUntilTheDialogsOK) {
    const auto closeDialog = [&](int button) {
        user.ExpectDialog("Telescope Optimize Configuration",
                          [=](const test::Window& dialog) { dialog.Click(button); });
        Call(optimizer, &IZephOptimize::ShowConfig);
    };
    const auto properties = [&] {
        return std::array{Call(optimizer, &IZephOptimize::get_ExposureTime),
                          Call(optimizer, &IZephOptimize::get_Threshold),
                          Call(optimizer, &IZephOptimize::get_MinLevel)};
    };
    Light({{{0, 3}, 510}});
    Call(optimizer, &IZephOptimize::put_ExposureTime, 250.9);
    Call(optimizer, &IZephOptimize::put_Threshold, 0.01);
    Call(optimizer, &IZephOptimize::put_MinLevel, 400.5);
    EXPECT_EQ(optimizer->put_ExposureTime(1e30), E_INVALIDARG);
    closeDialog(IDCANCEL);
    Call(MakeTelescope(), &ITelescope::OptimizePos);
    EXPECT_EQ(Raw(), (Triple{0, 3, 0}));
    EXPECT_THAT(Measurements(), testing::Each("(250)"));
    EXPECT_THAT(properties(), ElementsAre(250, 0.01, 400.5));
    EXPECT_THAT(sim::Calls("SettingsStore.WriteValue"), IsEmpty());

    closeDialog(IDOK);
    EXPECT_EQ(Search(), 0);
    EXPECT_THAT(properties(), ElementsAre(100, 0.1, 1000));
}

TEST_F(OptimizeTest, MoveAndOptimizeReplacesThePositionOnlyAfterASuccess) {
    test::WriteSettings("Telescope", {{"NLocations", "1"}, {"Location1", "Sun"}, {"Focus1", "5"}});
    const auto telescope = MakeTelescope();
    Place({9, 9, 9});
    EXPECT_EQ(Call(telescope, &ITelescope::MoveAndOptimize, "Moon"), 0);
    EXPECT_THAT(Measurements(), IsEmpty());

    Light({{{0, 3}, 2000}});
    sim::Refuse("StepperServer.MoveAbsolute", {.after = 6, .times = 1});
    EXPECT_EQ(Call(telescope, &ITelescope::MoveAndOptimize, "Sun"), 0);
    EXPECT_EQ(StoredPosition(1), "Sun - - 5");
    EXPECT_EQ(Call(telescope, &ITelescope::MoveAndOptimize, "Sun"), 1);
    EXPECT_EQ(StoredPosition(1), "Sun 0 3 5");
    EXPECT_EQ(sim::LiveObjects("DetectorFrontEnd"), 1);
}

}  // namespace
