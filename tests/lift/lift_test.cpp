#include "idl/KorvexLift.h"
#include "lift/resource.h"
#include "tests/support/fixture.h"

namespace {

// The current slot's name, number and position.
using Slot = std::tuple<std::string, int, int>;
const Slot kNoSlot{"", -1, 0};

class LiftTest : public test::Fixture {
protected:
    LiftTest() {
        test::WriteSettings("Steppers", {{"NSteppers", "3"}, {"Name2", "Elevator"}});
        test::WriteSettings("Lift", {{"StepperNum", "Elevator"},
                                     {"Slots", "3"},
                                     {"Slot1Name", "Open"},
                                     {"Slot2Name", "Light Path"},
                                     {"Slot2Pos", "1200"},
                                     {"Slot3Name", "Dark"},
                                     {"Slot3Pos", "2400"}});
        Renew();
    }

    void Renew() {
        lift.Reset();
        lift = com::Create<ZephLift, IZephLift>();
        sim::StartJournal();
    }

    HRESULT SetLift(const std::string& name) { return lift->SetLift(com::Bstr(name).Get()); }

    Slot Current() const {
        return {Call(lift, &IZephLift::GetLift), Call(lift, &IZephLift::GetLiftID),
                Call(lift, &IZephLift::GetLiftPos)};
    }

    static std::vector<std::string> StoredSlots() {
        std::vector<std::string> slots;
        for (int i = 1; i <= std::stoi(sim::ReadSetting("Lift", "Slots").value()); ++i) {
            const std::string key = "Slot" + std::to_string(i);
            slots.push_back(sim::ReadSetting("Lift", key + "Name").value() + "@" +
                            sim::ReadSetting("Lift", key + "Pos").value_or(""));
        }
        return slots;
    }

    static std::vector<std::string> Moves() { return sim::Calls("StepperServer."); }
    static std::vector<std::string> Flags() { return sim::Calls("LightPathFlag.put_Flag"); }

    test::Window Open() const {
        Call(lift, &IZephLift::ShowLiftControl);
        return test::Window("Lift Control");
    }

    com::Ptr<IZephLift> lift;
};

TEST_F(LiftTest, MovesToSlotsAfterOneReferenceRunPerProcess) {
    EXPECT_EQ(Current(), kNoSlot);
    EXPECT_EQ(SetLift("LIGHT path"), S_OK);
    EXPECT_EQ(Current(), Slot("Light Path", 2, 1200));
    EXPECT_THAT(Moves(), ElementsAre("ReferenceRun(2)", "MoveAbsolute(2, 1200)"));
    EXPECT_THAT(Flags(), ElementsAre("(0)"));

    Renew();
    EXPECT_EQ(SetLift(" Dark"), S_OK);
    EXPECT_EQ(Current(), Slot("Light Path", 2, 1200));
    SetLift("DARK");
    SetLift("Open");
    EXPECT_EQ(Current(), Slot("Open", 1, 0));
    EXPECT_THAT(Moves(), ElementsAre("MoveAbsolute(2, 2400)", "MoveAbsolute(2, 0)"));
    EXPECT_THAT(Flags(), ElementsAre("(1)", "(1)"));
    EXPECT_EQ(sim::LiveObjects("LightPathFlag"), 0);
}

TEST_F(LiftTest, ReadsAStepperThatTheServerDoesNotKnowAsAMotorNumber) {
    for (const auto& [stepper, run] :
         {std::pair{"Crane", "ReferenceRun(0)"}, {"3", "ReferenceRun(3)"}}) {
        test::WriteSettings("Lift", {{"StepperNum", stepper}});
        Renew();
        SetLift("Dark");
        EXPECT_EQ(Moves().at(0), run);
    }
}

TEST_F(LiftTest, AFailedRunOrMoveChangesNeitherSlotNorFlag) {
    sim::Refuse("StepperServer.ReferenceRun", {.times = 1});
    EXPECT_EQ(SetLift("Dark"), S_OK);
    EXPECT_EQ(Current(), kNoSlot);
    SetLift("Dark");
    EXPECT_THAT(Moves(),
                ElementsAre("ReferenceRun(2)", "ReferenceRun(2)", "MoveAbsolute(2, 2400)"));

    sim::Refuse("StepperServer.MoveAbsolute");
    EXPECT_EQ(SetLift("Light Path"), S_OK);
    sim::Fail("StepperServer.MoveAbsolute", E_ABORT);
    EXPECT_EQ(SetLift("Light Path"), E_ABORT);
    EXPECT_EQ(Current(), Slot("Dark", 3, 2400));
    EXPECT_THAT(Flags(), ElementsAre("(1)"));
}

TEST_F(LiftTest, CopesWithMissingComponents) {
    sim::Fail("LightPathFlag.Create", E_NOINTERFACE);
    EXPECT_EQ(SetLift("Dark"), S_OK);
    sim::Fail("LightPathFlag.Create", REGDB_E_CLASSNOTREG);
    EXPECT_EQ(SetLift("Open"), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(Current(), Slot("Open", 1, 0));

    sim::Fail("StepperServer.Create");
    Renew();
    EXPECT_EQ(SetLift("Lamp"), S_OK);
    Call(lift, &IZephLift::Add, "Lamp", 7);
    EXPECT_EQ(SetLift("Lamp"), E_POINTER);
    EXPECT_EQ(Current(), Slot("Open", 1, 0));
}

TEST_F(LiftTest, AddsOverwritesAndRemovesSlots) {
    Call(lift, &IZephLift::Add, "dark", 2500);
    Call(lift, &IZephLift::Add, " Lamp ", -40);
    Call(lift, &IZephLift::Remove, "Lamp");
    EXPECT_THAT(StoredSlots(), ElementsAre("Open@", "Light Path@1200", "dark@2500", " Lamp @-40"));

    Call(lift, &IZephLift::Remove, "OPEN");
    EXPECT_THAT(StoredSlots(), ElementsAre("Light Path@1200", "dark@2500", "Lamp@-40"));
    EXPECT_EQ(sim::ReadSetting("Lift", "Slot4Name"), " Lamp ");
    SetLift(" Lamp ");
    EXPECT_THAT(Moves(), IsEmpty());

    test::WriteSettings("Lift", {{"Slots", "-2"}});
    Call(lift, &IZephLift::Add, "Only", 5);
    EXPECT_THAT(StoredSlots(), ElementsAre("Only@5"));
}

TEST_F(LiftTest, TheCurrentSlotStaysTheOneAtWhichTheLiftStands) {
    Call(lift, &IZephLift::Add, "Lamp", 3600);
    SetLift("Light Path");
    Call(lift, &IZephLift::Remove, "Dark");
    EXPECT_EQ(Current(), Slot("Light Path", 2, 1200));
    Call(lift, &IZephLift::Remove, "Open");
    EXPECT_EQ(Current(), Slot("Light Path", 1, 1200));
    Call(lift, &IZephLift::Remove, "Light Path");
    EXPECT_EQ(Current(), kNoSlot);
}

TEST_F(LiftTest, ADeclinedWriteSpoilsNoOtherSlot) {
    for (int written = 0; written < 5; ++written) {
        SCOPED_TRACE(written);
        test::WriteSettings("Lift", {{"Slots", "0"}});
        Call(lift, &IZephLift::Add, "A", 10);
        Call(lift, &IZephLift::Add, "B", 20);
        Call(lift, &IZephLift::Add, "C", 30);
        SetLift("B");
        sim::Refuse("SettingsStore.WriteValue", {.after = written, .times = 1});
        Call(lift, &IZephLift::Remove, "A");
        EXPECT_THAT(Current(), testing::FieldsAre("B", testing::_, 20));
        sim::StartJournal();
        SetLift("B");
        SetLift("C");
        EXPECT_THAT(Moves(), ElementsAre("MoveAbsolute(2, 20)", "MoveAbsolute(2, 30)"));
    }

    test::WriteSettings("Lift", {{"Slots", "1"}});
    sim::Refuse("SettingsStore.WriteValue", {.after = 1, .times = 1});
    Call(lift, &IZephLift::Add, "D", 40);
    EXPECT_THAT(StoredSlots(), ElementsAre("B@20"));
}

TEST_F(LiftTest, TheDialogMovesTheLiftAndShowsOnlyASlotThatWasReached) {
    const test::Window dialog = Open();
    EXPECT_THAT(dialog.Entries(IDC_SLOTS), ElementsAre("Dark", "Light Path", "Open"));
    EXPECT_EQ(dialog.Combo(IDC_SLOTS).Selection(), -1);
    dialog.Press(VK_DOWN);
    dialog.Choose(IDC_SLOTS, "Light Path");
    EXPECT_THAT(Moves(),
                ElementsAre("ReferenceRun(2)", "MoveAbsolute(2, 2400)", "MoveAbsolute(2, 1200)"));

    sim::Refuse("StepperServer.MoveAbsolute");
    user.Expect(
        {"An error occured during selecting a new lift position!", "Lift Control", MB_ICONERROR});
    dialog.Choose(IDC_SLOTS, "Open");
    EXPECT_EQ(dialog[IDC_SLOTS].Text(), "Light Path");

    sim::Fail("StepperServer.MoveAbsolute", E_ABORT);
    user.Expect({com::Describe(E_ABORT), "KorvexLift", MB_ICONERROR},
                [&] { EXPECT_EQ(dialog[IDC_SLOTS].Text(), "Light Path"); });
    dialog.Choose(IDC_SLOTS, "Dark");
}

TEST_F(LiftTest, TheDialogCatchesUpWithTheHostAndOutlivesTheObjectThatShowedIt) {
    const test::Window dialog = Open();
    lift = com::Create<ZephLift, IZephLift>();
    dialog.Choose(IDC_SLOTS, "Open");
    EXPECT_EQ(Current(), Slot("Open", 1, 0));

    SetLift("Dark");
    dialog.Activate(true);
    EXPECT_EQ(dialog[IDC_SLOTS].Text(), "Dark");

    // The open list lacks this slot, and holds one that only begins like it.
    Call(lift, &IZephLift::Add, "Light", 3600);
    SetLift("Light");
    dialog.Activate(true);
    EXPECT_EQ(dialog.Combo(IDC_SLOTS).Selection(), -1);
    dialog.Close();
    EXPECT_FALSE(dialog.Exists());
    EXPECT_EQ(Open()[IDC_SLOTS].Text(), "Light");
}

}  // namespace
