#include "tests/telescope/rig.h"

namespace {

using test::Triple;

constexpr long kAbsent = 0x8000000;

const test::Box kMoved{"Was the device moved since the last time you run the program?",
                       "Telescope Home Check", MB_YESNO | MB_ICONQUESTION, IDYES};
const test::Box kNotMoved{kMoved.text, kMoved.caption, kMoved.style, IDNO};
const test::Box kNewHome{
    "The current position will now be used as home position for the telescope.\n\n"
    "You have to check your stored positions!",
    "Telescope", MB_ICONEXCLAMATION};
const test::Box kGoHome{"The telescope will now be moved to home position.", "Telescope",
                        MB_OKCANCEL | MB_ICONEXCLAMATION, IDOK};
const test::Box kStay{kGoHome.text, kGoHome.caption, kGoHome.style, IDCANCEL};

// The motors start at 7, 8 and 9, and the stored offsets are 100, 200 and 300.
struct HomeCase {
    std::string name;
    bool azimuthHasFakeHome;
    Triple checkA;
    Triple checkB;
    std::vector<test::Box> boxes;
    std::string storedHome;
    Triple raw;
    int azimuth;
    bool homed;
};

// clang-format off
const HomeCase kCases[] = {
    {"NoValues", true, {kAbsent, kAbsent, INT_MAX}, {}, {}, "100 200 300", {7, 8, 9}, 7, false},
    {"ValuesAgree", true, {-5, kAbsent, 0}, {-5, kAbsent, 0}, {}, "100 200 300", {7, 8, 9}, -93, true},
    {"NotMoved", true, {1, 2, 3}, {1, 2, 4}, {kNotMoved}, "100 200 300", {7, 8, 9}, -93, true},
    {"Moved", true, {-11, kAbsent, kAbsent - 1}, {}, {kMoved, kGoHome}, "-11 200 134217727", {-11, 0, 0}, 0, true},
    {"ZeroSumNeverAgrees", true, {5, -5, 0}, {5, -5, 0}, {kNotMoved, kNewHome, kStay}, "95 205 300", {7, 8, 9}, -88, false},
    {"SumWrapsToZero", true, {INT_MAX, INT_MAX, 2}, {30, kAbsent, 1}, {kNotMoved, kNewHome, kGoHome}, "70 200 299", {70, 0, 0}, 0, true},
    {"NoFakeHome", false, {1, 2, 3}, {}, {kGoHome}, "100 200 300", {0, 0, 0}, 0, true},
};
// clang-format on

class HomeCheckTest : public test::TelescopeRig, public testing::WithParamInterface<HomeCase> {};

TEST_P(HomeCheckTest, DecidesOncePerProcess) {
    const HomeCase& expected = GetParam();
    test::WriteSettings("Telescope", {{"AzimuthFakeHome", expected.azimuthHasFakeHome ? "1" : "0"},
                                      {"AzimuthHome", "100"},
                                      {"ElevationHome", "200"},
                                      {"FocusHome", "300"}});
    Place({7, 8, 9}, expected.checkA, expected.checkB);
    for (const test::Box& box : expected.boxes) user.Expect(box);
    Call(MakeTelescope(), &ITelescope::CheckHome);
    EXPECT_EQ(StoredHome(), expected.storedHome);
    EXPECT_EQ(Raw(), expected.raw);

    const auto other = MakeTelescope();
    sim::StartJournal();
    Call(other, &ITelescope::CheckHome);
    EXPECT_THAT(sim::Calls(), IsEmpty());
    EXPECT_EQ(Call(other, &ITelescope::GetTelescopePos, 0), expected.azimuth);
    EXPECT_EQ(other->AddPos(com::Bstr("Here").Get()), expected.homed ? S_OK : S_FALSE);
}

INSTANTIATE_TEST_SUITE_P(All, HomeCheckTest, testing::ValuesIn(kCases),
                         [](const auto& test) { return test.param.name; });

using HomeOffsetTest = test::TelescopeRig;

TEST_F(HomeOffsetTest, KeepsEveryOffsetWhenOneDoesNotFit) {
    test::WriteSettings("Telescope", {{"AzimuthFakeHome", "1"},
                                      {"AzimuthHome", "100"},
                                      {"ElevationHome", "200"},
                                      {"FocusHome", "-2147483648"}});
    Place({7, 8, 9}, {5, -5, 0}, {5, -5, 1});
    const auto telescope = MakeTelescope();
    // The check is not done after the error, so a second call asks again.
    for (int round = 0; round < 2; ++round) {
        user.Expect(kNotMoved);
        EXPECT_EQ(test::FailureOf([&] { Call(telescope, &ITelescope::CheckHome); }),
                  DISP_E_OVERFLOW);
    }
    EXPECT_EQ(StoredHome(), "100 200 -2147483648");
    EXPECT_EQ(Call(telescope, &ITelescope::GetTelescopePos, 0), -93);
    EXPECT_THAT(Moves(), IsEmpty());
    EXPECT_EQ(telescope->AddPos(com::Bstr("Here").Get()), S_FALSE);
}

using FirstMoveTest = test::TelescopeRig;

TEST_F(FirstMoveTest, RunsTheHomeCheckAndGoesOnWhenTheWayHomeFails) {
    test::WriteSettings("Telescope", {{"NLocations", "1"}, {"Location1", "Sun"}, {"Focus1", "5"}});
    Place({7, 8, 9}, {}, {});
    sim::Refuse("StepperServer.ReferenceRun");
    user.Expect(kGoHome);
    EXPECT_EQ(Call(MakeTelescope(), &ITelescope::Move, "Sun"), 1);
    EXPECT_EQ(Raw(), (Triple{0, 0, 5}));
}

}  // namespace
