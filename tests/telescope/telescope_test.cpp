#include "sim/station.h"
#include "tests/telescope/rig.h"

namespace {

using test::Triple;

class TelescopeTest : public test::TelescopeRig {
protected:
    TelescopeTest() { Place({0, 0, 0}); }

    HRESULT Add(const char* name) const { return telescope->AddPos(com::Bstr(name).Get()); }
    Triple Motors() const {
        return {Call(telescope, &ITelescope::get_AzimuthMotorNumber),
                Call(telescope, &ITelescope::get_ElevationMotorNumber),
                Call(telescope, &ITelescope::get_FocusMotorNumber)};
    }
    static void StoreSun() {
        test::WriteSettings("Telescope", {{"NLocations", "1"},
                                          {"Location1", "Low sun"},
                                          {"Azimuth1", "10"},
                                          {"Elevation1", "-20"},
                                          {"Focus1", "30"}});
    }

    com::Ptr<ITelescope> telescope = MakeTelescope();
};

TEST_F(TelescopeTest, IsMadeWithWhateverSteppersItFinds) {
    EXPECT_EQ(Motors(), (Triple{2, 3, 4}));
    test::WriteSettings("Telescope", {{"AzimuthStepper", ""}});
    telescope = MakeTelescope();
    EXPECT_EQ(Motors(), (Triple{-1, 3, 4}));

    test::WriteSettings("Telescope", {{"ElevationStepper", "Unknown"}});
    user.Expect({".\\Tele(110): Please check stepper definition.!\n[Telescope]:ElevationStepper",
                 "KorvexTelescope", MB_ICONERROR});
    telescope = MakeTelescope();
    EXPECT_EQ(Motors(), (Triple{-1, -1, -1}));
    EXPECT_EQ(Call(telescope, &ITelescope::Init), 1);

    sim::Fail("StepperServer.Create");
    telescope = MakeTelescope();
    EXPECT_EQ(Motors(), (Triple{-1, -1, -1}));
    EXPECT_EQ(test::FailureOf([&] { Call(telescope, &ITelescope::Home); }), E_POINTER);
}

TEST_F(TelescopeTest, CountsFromTheVirtualHomeAndRefusesWhatIsNoAxisOrPosition) {
    Place({100, 200, 300});
    Call(MakeTelescope(), &ITelescope::SetHome);
    EXPECT_EQ(StoredHome(), "100 200 300");
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(Call(telescope, &ITelescope::SetTelescopePos, axis, axis - 7), 1);
        EXPECT_EQ(Call(telescope, &ITelescope::GetTelescopePos, axis), axis - 7);
    }
    EXPECT_EQ(Raw(), (Triple{93, -6, -5}));

    sim::StartJournal();
    for (const int axis : {-1, 3}) {
        EXPECT_EQ(Call(telescope, &ITelescope::GetTelescopePos, axis), 0);
        EXPECT_EQ(Call(telescope, &ITelescope::SetTelescopePos, axis, 5), 0);
    }
    EXPECT_EQ(Call(telescope, &ITelescope::SetTelescopePos, 0, INT_MAX), 0);
    EXPECT_THAT(sim::Calls("StepperServer"), IsEmpty());

    sim::Refuse("StepperServer.MoveAbsolute");
    EXPECT_EQ(Call(telescope, &ITelescope::SetTelescopePos, 1, 5), 0);
}

TEST_F(TelescopeTest, StoresAPositionOnlyOnceHomeIsKnownAndSaysWhetherItDid) {
    sim::Refuse("StepperServer.ReferenceRun", {.times = 1});
    EXPECT_EQ(Call(telescope, &ITelescope::Home), 0);
    EXPECT_THAT(sim::Calls("StepperServer."),
                ElementsAre("Create()", testing::_, testing::_, testing::_, "MoveAbsolute(2, 0)",
                            "ReferenceRun(3)"));
    EXPECT_EQ(Add("A"), S_FALSE);
    EXPECT_THAT(sim::Calls("SettingsStore.WriteValue"), IsEmpty());

    EXPECT_EQ(Call(MakeTelescope(), &ITelescope::Home), 1);
    Place({1, 2, 3});
    EXPECT_EQ(Add("A"), S_OK);

    Place({4, 5, 6});
    sim::Fail("StepperServer.GetPosition", E_ABORT, {.after = 2, .times = 1});
    EXPECT_EQ(Add("A"), E_ABORT);
    EXPECT_EQ(StoredPosition(1), "A 1 2 3");
    sim::Refuse("SettingsStore.WriteValue", {.after = 2, .times = 1});
    EXPECT_EQ(Add("B"), S_FALSE);
    EXPECT_EQ(Call(telescope, &ITelescope::GetPosName, 2), "");
}

TEST_F(TelescopeTest, KeepsTheListOfPositionsInOrder) {
    Call(telescope, &ITelescope::Home);
    long step = 0;
    for (const char* name : {"A", "a", "B", "C", "a"}) {
        ++step;
        Place({step, step * 10, -step});
        Add(name);
    }
    EXPECT_EQ(StoredPosition(2), "a 5 50 -5");

    Call(telescope, &ITelescope::RemovePos, "b");
    sim::Refuse("SettingsStore.WriteValue", {.times = 1});
    Call(telescope, &ITelescope::RemovePos, "A");
    EXPECT_EQ(Stored("Telescope", {"NLocations"}), "4");

    Call(telescope, &ITelescope::RemovePos, "a");
    EXPECT_EQ(StoredPosition(2), "B 3 30 -3");
    EXPECT_EQ(StoredPosition(3), "C 4 40 -4");
    test::WriteSettings("Telescope", {{"Location0", "Stray"}});
    std::vector<std::string> names;
    for (int n = 0; n <= 4; ++n) names.push_back(Call(telescope, &ITelescope::GetPosName, n));
    EXPECT_THAT(names, ElementsAre("", "A", "B", "C", ""));
}

TEST_F(TelescopeTest, ARemovalThatTheStoreCutsShortSpoilsNoOtherPosition) {
    const std::pair<const char*, Triple> positions[] = {
        {"A", {1, 2, 3}}, {"B", {4, 5, 6}}, {"C", {7, 8, 9}}};
    Call(telescope, &ITelescope::Home);
    for (int written = 0; written < 9; ++written) {
        test::WriteSettings("Telescope", {{"NLocations", "0"}});
        for (const auto& [name, raw] : positions) {
            Place(raw);
            ASSERT_EQ(Add(name), S_OK);
        }
        sim::Refuse("SettingsStore.WriteValue", {.after = written, .times = 1});
        Call(telescope, &ITelescope::RemovePos, "A");
        for (const auto& [name, raw] : {positions[1], positions[2]}) {
            EXPECT_EQ(Call(telescope, &ITelescope::Move, name), 1);
            EXPECT_EQ(Raw(), raw) << name << " after " << written << " writes";
        }
    }
}

TEST_F(TelescopeTest, RunsTextCommands) {
    StoreSun();
    test::WriteSettings("Telescope", {{"ElevationFakeHome", "True"}, {"ElevationHome", "500"}});
    EXPECT_EQ(Call(telescope, &ITelescope::Test, " hOME "), 1);
    EXPECT_EQ(Call(telescope, &ITelescope::Test, "Park"), 0);
    for (const char* line : {"", "Park", "Move \"low sun\""}) {
        EXPECT_EQ(Call(telescope, &ITelescope::Dispatch, line), 0) << line;
    }
    EXPECT_THAT(Moves(), IsEmpty());

    EXPECT_EQ(Call(telescope, &ITelescope::Dispatch, "move \"Low sun\""), 1);
    EXPECT_EQ(Raw(), (Triple{10, 480, 30}));
    EXPECT_EQ(Call(telescope, &ITelescope::Dispatch, "Home"), 1);
    EXPECT_EQ(Raw(), (Triple{0, 500, 0}));
    EXPECT_THAT(Texts(), ElementsAre("(Moving telescope to Low sun...)",
                                     "(Moving telescope to home position...)"));
}

TEST_F(TelescopeTest, RaisesThePortBitWhileItTravelsAndRestoresItOnEveryWayOut) {
    const auto move = [&] { return Call(telescope, &ITelescope::Move, "Low sun"); };
    StoreSun();
    noPort.emplace(__uuidof(ZephPort), E_ACCESSDENIED);
    EXPECT_EQ(test::FailureOf(move), E_ACCESSDENIED);
    EXPECT_THAT(Moves(), IsEmpty());

    noPort.reset();
    sim::SimulatedStation station;
    std::vector<unsigned> words;
    sim::Before("StepperServer.MoveAbsolute", [&] { words.push_back(station.port.Word()); });
    const auto wordsDuringAndAfter = [&] {
        words.push_back(station.port.Word());
        return std::exchange(words, {});
    };

    station.port.SetWord(0x10);
    Place({10, 0, 30});
    EXPECT_EQ(move(), 1);
    EXPECT_THAT(wordsDuringAndAfter(), ElementsAre(0x10, 0x12, 0x12, 0x10));
    EXPECT_EQ(move(), 1);
    EXPECT_THAT(wordsDuringAndAfter(), ElementsAre(0x10, 0x10, 0x10, 0x10));

    test::WriteSettings("Steppers", {{"NSteppers", "2"}});  // the elevation's moves now fail
    Place({0, 0, 0});
    EXPECT_EQ(move(), 0);
    EXPECT_THAT(wordsDuringAndAfter(), ElementsAre(0x12, 0x12, 0x10));

    sim::Restore("StepperServer.MoveAbsolute");
    for (const unsigned before : {0x10u, 0x12u}) {
        station.port.SetWord(before);
        sim::Before("StepperServer.ReferenceRun", [&] { words.push_back(station.port.Word()); });
        EXPECT_EQ(Call(telescope, &ITelescope::Home), 0);
        EXPECT_THAT(wordsDuringAndAfter(), ElementsAre(0x12, 0x12, before));
        sim::Fail("StepperServer.ReferenceRun", E_ABORT);
        EXPECT_EQ(test::FailureOf([&] { Call(telescope, &ITelescope::Home); }), E_ABORT);
        EXPECT_EQ(station.port.Word(), before);
    }

    // Each port step had objects of its own, and only the first of them started the link.
    EXPECT_EQ(std::ranges::count(Texts(), "(Initializing Ilvon controller...)"), 1);
}

}  // namespace
