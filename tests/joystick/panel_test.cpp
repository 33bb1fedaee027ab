// The panel's window and its movement values.
#include "idl/KorvexTelescope.h"
#include "tests/joystick/panel_fixture.h"
#include "tests/support/broken_class.h"
// This one needs the platform's main header first.
#include <commctrl.h>

namespace {

constexpr char kAskSave[] =
    "Do you really want to save the current movment values?\nThis will override any prior "
    "settings.";
constexpr char kAskRestore[] =
    "Do you really want to restore the movement values?\nThis will override any current settings.";
constexpr char kAskClose[] =
    "The movement and/or motor parameters have changed.\n\n"
    "Do you really want to quit the program without save the changes?";

class PanelTest : public PanelFixture {
protected:
    std::string Values() const {
        return Texts({IDC_X_FREQ, IDC_X_MAX_FREQ, IDC_X_STEPS_1, IDC_X_STEPS_2, IDC_Y_FREQ,
                      IDC_Y_MAX_FREQ, IDC_Y_STEPS_1, IDC_Y_STEPS_2});
    }

    std::string Offered() const {
        std::string offered;
        for (const int id : {IDC_SAVE_VALUES, IDC_RESTORE_VALUES, IDC_APPLY_VALUES}) {
            if (panel[id].IsEnabled()) offered += panel[id].Text();
        }
        return offered;
    }

    void Answer(const char* question, int answer) {
        user.Expect({question, "KorvexJoystick", kQuestion, answer});
    }

    int WidthUpTo(int id) const {
        RECT window{}, group{};
        GetWindowRect(panel.Handle(), &window);
        GetWindowRect(panel[id].Window(), &group);
        return group.left - window.left;
    }
};

TEST_F(PanelTest, IsSharedByAllObjectsAndFoldsToThreeWidths) {
    Open();
    const auto toggles = [&] { return Texts({IDC_TOGGLE_JOYSTICK, IDC_TOGGLE_PROPERTIES}); };
    for (const int fold : {IDC_TOGGLE_JOYSTICK, IDC_TOGGLE_PROPERTIES}) {
        EXPECT_EQ(panel.Width(), WidthUpTo(IDC_STATUS_GROUP));
        EXPECT_EQ(toggles(), "Joystick >> Properties >>");
        panel.Click(IDC_TOGGLE_JOYSTICK);
        EXPECT_EQ(panel.Width(), WidthUpTo(IDC_SETTINGS_GROUP));
        EXPECT_EQ(toggles(), "Joystick << Properties >>");
        panel.Click(IDC_TOGGLE_PROPERTIES);
        EXPECT_GT(panel.Width(), WidthUpTo(IDC_Y_FREQ));
        EXPECT_EQ(toggles(), "Joystick << Properties <<");
        panel.Click(fold);
    }
    EXPECT_EQ(panel.Width(), WidthUpTo(IDC_SETTINGS_GROUP));

    const HWND window = panel.Handle();
    auto first = std::move(control);
    Open();
    EXPECT_EQ(panel.Handle(), window);
    control.Reset();
    EXPECT_TRUE(panel.IsVisible());
    EXPECT_THAT(FakeJoysticks::calls, ElementsAre("capture 0"));
}

TEST_F(PanelTest, EveryTipHasAText) {
    Open();
    const ui::Item tips(FindWindowA(TOOLTIPS_CLASSA, nullptr));
    ASSERT_EQ(tips.Send(TTM_GETTOOLCOUNT), 15);
    for (WPARAM index = 0; index < 15; ++index) {
        std::array<char, INFOTIPSIZE> tip{};
        TTTOOLINFOA tool{.cbSize = TTTOOLINFOA_V2_SIZE};
        tips.Send(TTM_ENUMTOOLSA, index, &tool);
        tool.lpszText = tip.data();
        tips.Send(TTM_GETTEXTA, tip.size(), &tool);
        EXPECT_STRNE(tip.data(), "") << GetDlgCtrlID(reinterpret_cast<HWND>(tool.uId));
    }
}

TEST_F(PanelTest, AppliesSavesAndRestoresTheMovementValues) {
    test::WriteSettings("Joystick", {{"yFreq", "300"}, {"invertY", "True"}});
    Open();
    EXPECT_EQ(Values(), "550 660 50 250 300 300 50 250");
    EXPECT_TRUE(panel[IDC_INVERT_Y].IsChecked());
    EXPECT_EQ(Offered(), "");

    panel.Type(IDC_X_FREQ, "700");
    panel.Type(IDC_X_STEPS_1, "400");
    EXPECT_EQ(Offered(), "SaveRestoreSet");
    panel.Click(IDC_APPLY_VALUES);
    EXPECT_EQ(Values(), "700 700 400 250 300 300 50 250");
    EXPECT_EQ(Offered(), "SaveRestore");
    Report(1000, 2000, JOY_BUTTON1);
    ASSERT_TRUE(MovesOn());
    EXPECT_THAT(sim::Calls("StepperServer."),
                testing::IsSupersetOf({"SetFrequencyRange(4, 700, 700)", "MoveRelative(4, 400)"}));
    Report(500, 2000, 0);

    panel.Type(IDC_X_FREQ, "20");
    panel.Type(IDC_Y_STEPS_2, "1001");
    user.Expect(
        {"Please enter an integer between -1000 and 1000.", "KorvexJoystick", MB_ICONEXCLAMATION});
    panel.Click(IDC_APPLY_VALUES);
    EXPECT_EQ(Values(), "700 700 400 250 300 300 50 250");

    for (const int answer : {IDNO, IDYES}) {
        Answer(kAskRestore, answer);
        panel.Click(IDC_RESTORE_VALUES);
    }
    EXPECT_EQ(Values(), "550 660 50 250 300 300 50 250");
    EXPECT_EQ(Offered(), "");

    panel.Click(IDC_INVERT_Y);
    panel.Click(IDC_INVERT_X);
    panel.Type(IDC_Y_STEPS_2, "9");
    sim::StartJournal();
    for (const int answer : {IDNO, IDYES}) {
        Answer(kAskSave, answer);
        panel.Click(IDC_SAVE_VALUES);
    }
    EXPECT_THAT(sim::Calls("SettingsStore.WriteValue"),
                ElementsAre("(invertY, False)", "(invertX, True)", "(xFreq, 550)", "(yFreq, 300)",
                            "(xMaxFreq, 660)", "(yMaxFreq, 300)", "(xMaxSteps1, 50)",
                            "(yMaxSteps1, 50)", "(xMaxSteps2, 250)", "(yMaxSteps2, 9)"));
    EXPECT_EQ(sim::ReadSetting("Joystick", "yMaxSteps2"), "9");
    panel.Close();
    EXPECT_FALSE(panel.Exists());
}

TEST_F(PanelTest, AsksBeforeItDropsValuesThatAreNotStored) {
    Open();
    panel.Type(IDC_Y_FREQ, "150");
    sim::Refuse("SettingsStore.WriteValue", {.after = 3, .times = 1});
    Answer(kAskSave, IDYES);
    ExpectError("The movement values could not be saved.");
    panel.Click(IDC_SAVE_VALUES);
    for (const int answer : {IDNO, IDYES}) {
        ASSERT_TRUE(panel.Exists());
        Answer(kAskClose, answer);
        panel.Close();
    }
    EXPECT_FALSE(panel.Exists());
    Open();
    EXPECT_EQ(panel[IDC_Y_FREQ].Text(), "200");
    EXPECT_EQ(Offered(), "");
}

TEST_F(PanelTest, OpensDisabledWithoutItsServersAndRecoversWithThem) {
    const auto expectDisabled = [&] {
        Open();
        EXPECT_EQ(text::Trim(Position() + Values()), "");
        for (const int id : {IDC_MOVE_TO, IDC_SET_X, IDC_UP_FAST, IDC_OPTIMIZE, IDC_SAVE_VALUES}) {
            EXPECT_FALSE(panel[id].IsEnabled()) << id;
        }
        panel.Close();
        EXPECT_FALSE(panel.Exists());
    };
    sim::Fail("StepperServer.Create", E_FAIL, {.times = 1});
    expectDisabled();
    {
        const test::BrokenClass telescope(__uuidof(Telescope));
        expectDisabled();
    }
    EXPECT_THAT(FakeJoysticks::calls, IsEmpty());
    Open();
    EXPECT_EQ(Position(), "100 200 300");
}

HANDLE WINAPI RefuseThread(SECURITY_ATTRIBUTES*, SIZE_T, LPTHREAD_START_ROUTINE, void*, DWORD,
                           DWORD*) {
    return nullptr;
}

TEST_F(PanelTest, WorksWithoutTheJoystickWhenNoThreadCanBeStarted) {
    const test::Intercept seam(kServer, "CreateThread", RefuseThread);
    ExpectError("Unable to launch worker thread for serial communication!");
    Open();
    panel.Type(IDC_X_POSITION, "5");
    panel.Click(IDC_SET_X);
    EXPECT_EQ(sim::GetMotor(kAzimuth).position, 5);
}

}  // namespace
