// Moving the telescope by the panel's buttons and keys.
#include "tests/joystick/panel_fixture.h"

namespace {

using PositionsTest = PanelFixture;

constexpr char kMoveFailed[] = "An error occured during moving the telescope";

TEST_F(PositionsTest, StoresRevisitsAndRemovesPositions) {
    Open();
    EXPECT_EQ(Position(), "100 200 300");
    user.Expect({"Please enter a position name!", "Position Control", MB_ICONERROR});
    panel.Click(IDC_SAVE_POSITION);
    EXPECT_TRUE(IsChild(panel[IDC_POSITIONS].Window(), GetFocus()));

    for (const std::string name : {"Zenith", "100% %s", "100% %s"}) {
        user.Expect({"The current position was successfully saved as " + name + ".", "Telescope"});
        panel.Type(IDC_POSITIONS, name);
        panel.Click(IDC_SAVE_POSITION);
        EXPECT_EQ(panel.Combo(IDC_POSITIONS).Selection(), 0);
        Place(1, 2, 3);
    }
    EXPECT_THAT(panel.Entries(IDC_POSITIONS), ElementsAre("100% %s", "Zenith"));
    EXPECT_EQ(Position(), "1 2 3");

    panel.Choose(IDC_POSITIONS, "Zenith");
    panel[IDC_POSITIONS].Focus();
    panel.Press(VK_RETURN);  // "Move To" is the default button
    EXPECT_EQ(Position(), "100 200 300");

    for (const int answer : {IDNO, IDYES}) {
        EXPECT_EQ(panel.Combo(IDC_POSITIONS).Count(), 2);
        user.Expect(
            {"Are you sure you want to delete position Zenith?", "Telescope", kQuestion, answer});
        panel.Click(IDC_REMOVE_POSITION);
    }
    EXPECT_THAT(panel.Entries(IDC_POSITIONS), ElementsAre("100% %s"));
}

TEST_F(PositionsTest, SaysThatNothingWasSavedWhileHomeIsNotKnown) {
    test::WriteSettings("Telescope", {{"NLocations", "1"}, {"Location1", "Old"}});
    Place(0, 0, 0, sim::kInvalidPositionCode);
    Open();
    for (const char* name : {"New", "Old"}) {
        ExpectError(
            "Nothing was saved: the home position is not known, or the settings cannot be written.",
            "Telescope");
        panel.Type(IDC_POSITIONS, name);
        panel.Click(IDC_SAVE_POSITION);
    }
    EXPECT_THAT(panel.Entries(IDC_POSITIONS), ElementsAre("Old"));
}

TEST_F(PositionsTest, SetsOneAxisAtATimeAndShowsWhereTheTelescopeIs) {
    Open();
    sim::StartJournal();
    for (const int button : {IDC_SET_X, IDC_SET_Y, IDC_SET_F}) {
        panel.Type(IDC_X_POSITION, "-11");
        panel.Type(IDC_Y_POSITION, "22");
        panel.Type(IDC_F_POSITION, "123456");
        panel.Click(button);
    }
    EXPECT_THAT(sim::Calls("StepperServer.MoveAbsolute"),
                ElementsAre("(4, -11)", "(5, 22)", "(1, 123456)"));

    panel[IDC_F_POSITION].Focus();
    panel.Press(VK_UP);
    panel[IDC_X_POSITION].Focus();
    panel.Press(VK_DOWN);
    EXPECT_EQ(Position(), "-12 22 123457");

    sim::Refuse("StepperServer.MoveAbsolute");
    ExpectError(kMoveFailed, "Telescope Control");
    panel.Click(IDC_SET_X);
    EXPECT_EQ(Position(), "-11 22 123456");

    sim::StartJournal();
    panel.Type(IDC_X_POSITION, "far");
    user.Expect({"Please enter an integer.", "KorvexJoystick", MB_ICONEXCLAMATION});
    panel.Click(IDC_SET_X);
    EXPECT_THAT(sim::Calls(), IsEmpty());
}

TEST_F(PositionsTest, SetsAndVisitsHomeOnlyAfterYes) {
    test::WriteSettings("Telescope", {{"AzimuthFakeHome", "True"}});
    Open();
    const auto answer = [&](int button, const char* question, int reply) {
        user.Expect({question, "Telescope", kQuestion, reply});
        SendMessageA(panel.Handle(), WM_COMMAND, static_cast<WPARAM>(button), 0);
        return Position();
    };
    const char* set =
        "Do you really want to use the current telescope position as the new home position?";
    EXPECT_EQ(answer(IDC_SET_HOME, set, IDNO), "100 200 300");
    EXPECT_EQ(answer(IDC_SET_HOME, set, IDYES), "0 200 300");
    const char* visit = "Do you really want to move the telescope to home position?";
    EXPECT_EQ(answer(IDC_HOME, visit, IDNO), "0 200 300");
    EXPECT_EQ(answer(IDC_HOME, visit, IDYES), "0 0 0");
}

TEST_F(PositionsTest, JogsByButtonsAndKeysWithTheValuesInForce) {
    test::WriteSettings("Joystick", {{"yMaxSteps1", "60"}, {"yMaxSteps2", "-7"}});
    Open();
    const struct {
        int button;
        UINT key, modifier;
        const char* move;
    } jogs[] = {
        {222, VK_RIGHT, VK_CONTROL, "(4, 2)"}, {228, VK_LEFT, VK_CONTROL, "(4, -2)"},
        {223, VK_RIGHT, VK_MENU, "(4, 250)"},  {229, VK_LEFT, VK_MENU, "(4, -250)"},
        {224, VK_RIGHT, VK_SHIFT, "(4, 50)"},  {230, VK_LEFT, VK_SHIFT, "(4, -50)"},
        {231, VK_UP, VK_CONTROL, "(5, 2)"},    {225, VK_DOWN, VK_CONTROL, "(5, -2)"},
        {232, VK_UP, VK_MENU, "(5, -7)"},      {226, VK_DOWN, VK_MENU, "(5, 7)"},
        {233, VK_UP, VK_SHIFT, "(5, 60)"},     {227, VK_DOWN, VK_SHIFT, "(5, -60)"},
    };
    for (const auto& [button, key, modifier, move] : jogs) {
        sim::StartJournal();
        panel.Click(button);
        panel[IDC_X_POSITION].Focus();
        panel.Press(key, modifier);
        EXPECT_THAT(sim::Calls(kMove), ElementsAre(move, move));
    }

    // Setting an axis reads all fields, but must not put the edit into force.
    panel.Type(IDC_X_STEPS_1, "4000");
    panel.Click(IDC_SET_F);
    panel.Type(IDC_X_STEPS_1, "3000");
    panel.Click(IDC_RIGHT_FAST);
    EXPECT_EQ(Position(), "150 200 300");
    EXPECT_EQ(panel[IDC_X_STEPS_1].Text(), "50");
    EXPECT_TRUE(panel[IDC_APPLY_VALUES].IsEnabled());

    sim::Refuse(kMove);
    ExpectError(kMoveFailed, "Telescope Control");
    panel.Click(IDC_UP_SLOW);
}

}  // namespace
