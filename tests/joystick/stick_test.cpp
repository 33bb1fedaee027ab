// The list of joysticks, and what their reports do to the motors.
#include "sim/bench/reloads.h"
#include "tests/joystick/painted_area.h"
#include "tests/joystick/panel_fixture.h"

namespace {

constexpr COLORREF kBlue = 0xE00000;
constexpr COLORREF kRed = 0x0000F0;

class StickTest : public PanelFixture {
protected:
    void PushRight() const { Report(1000, 2000, JOY_BUTTON1); }

    // Those of the bars and lamps that show anything.
    std::vector<int> Lit() const {
        std::vector<int> lit;
        for (int id = IDC_RIGHT_BAR; id <= IDC_SET_2_LAMP; ++id) {
            const COLORREF color = id < IDC_SET_1_LAMP ? kBlue : kRed;
            if (!PaintedArea(panel[id].Window(), color).empty()) lit.push_back(id);
        }
        return lit;
    }
};

TEST_F(StickTest, ListsTheDevicesUpToTheFirstError) {
    const std::pair<MMRESULT, const char*> errors[] = {
        {MMSYSERR_NODRIVER, "No joystick driver installed or no joysticks present!"},
        {MMSYSERR_INVALPARAM, "Invalid joystick ID 3"},
        {0xAB, "Unknown joystick API error: error code 0xab"},
    };
    for (const auto& [code, message] : errors) {
        FakeJoysticks::states = {JOYERR_PARMS, JOYERR_NOERROR, JOYERR_UNPLUGGED, code, 0};
        FakeJoysticks::calls.clear();
        ExpectError(message);
        Open();
        EXPECT_THAT(
            panel.Entries(IDC_JOYSTICKS),
            ElementsAre("Joystick 1 (uncalibrated)", "Joystick 2", "Joystick 3 (unplugged)"));
        EXPECT_EQ(panel[IDC_JOYSTICKS].Text(), "Joystick 2");
        panel.Close();
        EXPECT_THAT(FakeJoysticks::calls, ElementsAre("capture 1", "release 1"));
    }

    FakeJoysticks::states.clear();
    Open();
    EXPECT_THAT(panel.Entries(IDC_JOYSTICKS), ElementsAre("No joystick driver!"));
    EXPECT_EQ(panel.Combo(IDC_JOYSTICKS).Selection(), 0);
    PushRight();
    EXPECT_EQ(Speeds(), "0 0");
}

TEST_F(StickTest, RemembersTheChoiceAndHaltsWhenItChanges) {
    FakeJoysticks::states = {JOYERR_NOERROR, JOYERR_NOERROR};
    test::WriteSettings("Joystick", {{"DeviceNo", "1"}});
    Open();
    panel.Choose(IDC_JOYSTICKS, "Joystick 2");
    EXPECT_THAT(FakeJoysticks::calls, ElementsAre("capture 1"));
    Report(1000, 2000, JOY_BUTTON1, MM_JOY2MOVE);
    ASSERT_TRUE(MovesOn());

    // The old device's last report is still in the queue, and the new one never sends any.
    PostMessageA(panel.Handle(), MM_JOY2MOVE, JOY_BUTTON1, MAKELPARAM(1000, 2000));
    panel.Choose(IDC_JOYSTICKS, "Joystick 1");
    test::Pump();
    EXPECT_EQ(Speeds(), "0 0");
    EXPECT_TRUE(ComesToRest());
    EXPECT_THAT(FakeJoysticks::calls, ElementsAre("capture 1", "release 1", "capture 0"));
    EXPECT_EQ(sim::ReadSetting("Joystick", "DeviceNo"), "0");

    FakeJoysticks::states[1] = FakeJoysticks::captureResult = JOYERR_UNPLUGGED;
    ExpectError("Joystick 2 (unplugged)");
    panel.Choose(IDC_JOYSTICKS, "Joystick 2");
    EXPECT_THAT(panel.Entries(IDC_JOYSTICKS), ElementsAre("Joystick 1", "Joystick 2 (unplugged)"));
    EXPECT_EQ(panel.Combo(IDC_JOYSTICKS).Selection(), 1);
    EXPECT_EQ(sim::ReadSetting("Joystick", "DeviceNo"), "1");
}

TEST_F(StickTest, MovesTheMotorsOnlyWhileButton1IsHeld) {
    test::WriteSettings("Steppers", {{"StartFreq4", "11"}, {"EndFreq4", "12"}});
    Open();
    sim::StartJournal();
    Report(1000, 1000, JOY_BUTTON2);
    EXPECT_THAT(Lit(), ElementsAre(IDC_SET_2_LAMP));
    Report(540, 1910, JOY_BUTTON1);
    EXPECT_THAT(Lit(), ElementsAre(IDC_BUTTON_LAMP, IDC_SET_1_LAMP));
    EXPECT_TRUE(ComesToRest());
    EXPECT_EQ(sim::GetMotor(kAzimuth).position, 100);

    sim::Before(kMove, [] { Sleep(10); });
    sim::StartJournal();
    Report(800, 1000, JOY_BUTTON1);
    EXPECT_EQ(Speeds(), "27 -50");
    ASSERT_TRUE(test::WaitUntil([] { return sim::Calls(kMove).size() > 2; }));
    std::vector<std::string> cycle = sim::Calls("StepperServer.");
    std::erase(cycle, "Create()");
    cycle.resize(6);
    EXPECT_THAT(cycle, ElementsAre("SetFrequencyRange(4, 550, 561)", "MoveRelative(4, 27)",
                                   "SetFrequencyRange(4, 11, 12)", "SetFrequencyRange(5, 200, 200)",
                                   "MoveRelative(5, -50)", "SetFrequencyRange(5, 200, 200)"));
    EXPECT_THAT(Lit(), ElementsAre(IDC_RIGHT_BAR, IDC_DOWN_BAR, IDC_BUTTON_LAMP, IDC_SET_1_LAMP));

    panel.Click(IDC_INVERT_X);
    panel.Click(IDC_INVERT_Y);
    Report(1000, 1000, JOY_BUTTON1 | JOY_BUTTON2);
    EXPECT_EQ(Speeds(), "-250 250");
    EXPECT_THAT(Lit(), ElementsAre(IDC_LEFT_BAR, IDC_UP_BAR, IDC_BUTTON_LAMP, IDC_SET_2_LAMP));
    EXPECT_EQ(Position(), "100 200 300");

    sim::StartJournal();
    Report(1000, 1000, 0);
    Report(1000, 1000, 0);
    EXPECT_EQ(sim::Calls("StepperServer.GetPosition").size(), 3u);
    EXPECT_NE(Position(), "100 200 300");
    EXPECT_EQ(Speeds(), "0 0");
    panel.Click(IDC_SET_F);  // waits for the last cycle
    EXPECT_TRUE(ComesToRest());
}

TEST_F(StickTest, HaltsWhenTheReportsStayAwayUntilTheNextOne) {
    const struct {
        UINT period;
        ULONGLONG patience;  // ms
    } devices[] = {{15, 500}, {400, 2000}};
    for (const auto& [period, patience] : devices) {
        FakeJoysticks::period = period;
        Open();
        PushRight();
        ASSERT_TRUE(MovesOn());
        StoppedClock::now += patience - 1;
        EXPECT_TRUE(MovesOn()) << period;
        StoppedClock::now += 1;
        EXPECT_TRUE(ComesToRest()) << period;

        PushRight();
        EXPECT_TRUE(MovesOn()) << period;
        panel.Close();
    }
}

TEST_F(StickTest, RestsWhileThePanelIsHiddenOrMovesTheTelescopeItself) {
    Open();
    PushRight();
    ASSERT_TRUE(MovesOn());
    ShowWindow(panel.Handle(), SW_HIDE);
    EXPECT_TRUE(ComesToRest());
    Open();
    EXPECT_TRUE(MovesOn());

    user.Expect(
        {"Do you really want to use the current telescope position as the new home position?",
         "Telescope", kQuestion, IDNO},
        [&] {
            ShowWindow(panel.Handle(), SW_HIDE);
            Open();
            EXPECT_TRUE(ComesToRest());
        });
    panel.Click(IDC_SET_HOME);
    EXPECT_TRUE(MovesOn());

    panel.Click(IDC_MOVE_TO);  // without a name
    EXPECT_TRUE(MovesOn());

    sim::Before("StepperServer.MoveAbsolute", [] {
        EXPECT_TRUE(ComesToRest());
        sim::Fail("StepperServer.GetPosition", E_ACCESSDENIED, {.times = 1});
    });
    ExpectError(com::Describe(E_ACCESSDENIED));
    panel.Click(IDC_SET_F);
    EXPECT_TRUE(MovesOn());

    sim::Before("StatusWindow.Create", [] {
        EXPECT_TRUE(ComesToRest());
        sim::Fail("DetectorFrontEnd.Create", E_NOINTERFACE);
    });
    ExpectError(com::Describe(E_POINTER));  // the optimiser has no detector
    panel.Click(IDC_OPTIMIZE);
    EXPECT_TRUE(MovesOn());
}

// Every wait with a time-out ends at once, as if that time had passed.
class ImpatientWaits {
private:
    static HRESULT WINAPI Wait(DWORD flags, DWORD timeout, ULONG count, HANDLE* handles,
                               DWORD* index) {
        return CoWaitForMultipleHandles(flags, timeout == INFINITE ? INFINITE : 0, count, handles,
                                        index);
    }

    test::Intercept wait_{kServer, "CoWaitForMultipleHandles", Wait};
};

TEST_F(StickTest, LeavesTheTelescopeWhereItIsWhileAMoveOfTheStickDoesNotEnd) {
    static const com::Handle moveEnds(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    ResetEvent(moveEnds.get());
    test::WriteSettings("Telescope", {{"NLocations", "1"}, {"Location1", "Zenith"}});
    Open();
    panel.Choose(IDC_POSITIONS, "Zenith");
    PushRight();
    ASSERT_TRUE(MovesOn());
    constexpr DWORD kLongestMove = 10'000;  // ms, so that a wait without a time-out ends too
    sim::Before(kMove, [] { WaitForSingleObject(moveEnds.get(), kLongestMove); });
    sim::StartJournal();
    ASSERT_TRUE(test::WaitUntil([] { return !sim::Calls(kMove).empty(); }));

    std::optional<ImpatientWaits> impatient{std::in_place};
    for (const int button : {IDC_MOVE_TO, IDC_SET_X, IDC_SET_HOME, IDC_HOME, IDC_OPTIMIZE}) {
        sim::StartJournal();
        ExpectError("An error occured during moving the telescope", "Telescope Control");
        SendMessageA(panel.Handle(), WM_COMMAND, static_cast<WPARAM>(button), 0);
        EXPECT_THAT(sim::Calls(), IsEmpty()) << button;
    }
    // The values reach the worker all the same.
    panel.Type(IDC_X_FREQ, "600");
    panel.Click(IDC_APPLY_VALUES);
    impatient.reset();
    SetEvent(moveEnds.get());
    ASSERT_TRUE(MovesOn());
    EXPECT_THAT(sim::Calls("StepperServer.SetFrequencyRange"), testing::Contains("(4, 600, 612)"));
}

TEST_F(StickTest, ClosingOrReleasingInMidMoveLeavesNoThreadAndLetsTheServerGo) {
    static com::Handle thread;
    for (int round = 0; round < 4; ++round) {
        Open();
        EXPECT_TRUE(ComesToRest());
        sim::Before(kMove,
                    [] { thread.reset(OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId())); },
                    {.times = 1});
        PushRight();
        ASSERT_TRUE(MovesOn());
        sim::Before(kMove, [] { Sleep(200); });
        ASSERT_TRUE(MovesOn());

        round % 2 == 1 ? control.Reset() : panel.Close();
        EXPECT_FALSE(panel.Exists());
        EXPECT_EQ(WaitForSingleObject(thread.get(), 0), WAIT_OBJECT_0);
        EXPECT_EQ(FakeJoysticks::calls.back(), "release 0");
    }
    EXPECT_EQ(sim::LiveObjects("StepperServer"), 0);
    joysticks.reset();
    clock.reset();
    CoFreeUnusedLibrariesEx(0, 0);
    EXPECT_TRUE(bench::CouldUnload(kServer));
    test::Pump();
}

}  // namespace
