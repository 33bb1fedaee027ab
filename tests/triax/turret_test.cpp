// The turret's motion, step by step.
#include <sstream>

#include "tests/triax/triax_fixture.h"

namespace {

using test::kError;

const std::string kToStart = "off +21000 ";
const std::string kTestForOne = "on -4000 ? ";
const std::string kTurn = "off -21000 +21000 ";
const std::string kBeginSearch = kToStart + "-14800 ";
const std::string kProbe = "on +800 ? ";
const std::string kEmptyPass = kProbe + "off -1200 ? ";
const std::string kLeave = "off +100 on +700 ";
const std::string kConfirmingPass = kProbe + kLeave + "? off -1000 on +1000 ? ";
const std::string kToRest = "off ~+4000 ";
const std::string kShortSearch = kBeginSearch + kConfirmingPass + kToRest;

const std::string kUnstable =
    "Search for valid reference position faild!\n"
    "Seems like the reference position sensor is unstable.";

std::string Times(int count, const std::string& text) {
    std::string result;
    while (count-- > 0) result += text;
    return result;
}

std::string LastGrating() {
    return sim::ReadSetting("Triax", "LastGrating").value_or("absent");
}

test::Texts LoggedProgress() {
    std::istringstream log(test::ReadHostFile("triax.log").value_or(""));
    test::Texts progress;
    for (std::string line; std::getline(log, line);) {
        EXPECT_THAT(line, HasSubstr(" - Information from CTriax(Triax@"));
        progress.push_back(line.substr(line.find("}: ") + 3));
    }
    return progress;
}

using TurretTest = test::TriaxFixture;

TEST_F(TurretTest, InitFindsGratingOneAndItsReferenceOnce) {
    test::WriteSettings("Triax", {{"LastGrating", "3"}, {"Hysterese", "150"}});
    const auto triax = NewTriax();
    EXPECT_EQ(Call(triax, &IZephTriax::get_Grating), -1);

    // The second grating tried is the one; then an empty pass, an unconfirmed one and a good one.
    ScriptSensor(std::string("01") + "00" + "100" + kReferenceFound);
    EXPECT_EQ(Call(triax, &IZephTriax::Init), 1);
    EXPECT_EQ(TakeMotion(), kToStart + kTestForOne + kTurn + kTestForOne + "off " + kBeginSearch +
                                kEmptyPass + kConfirmingPass + kConfirmingPass + kToRest);
    EXPECT_THAT(BacklashMoves(), ElementsAre("(1, 4000, 150)"));
    EXPECT_THAT(StatusTexts(), ElementsAre("(Starting initialization...)", "(Ready)"));
    EXPECT_EQ(LastGrating(), "1");
    EXPECT_THAT(
        LoggedProgress(),
        ElementsAre("Moving to start position...", "Clearing end switch bit...",
                    "Moving 21000 steps...", "Searching for first grating...",
                    "Setting end switch bit...", "Moving to test position...",
                    "Testing for grating one...", "Clearing end switch bit...",
                    "Moving -21000 steps...", "Moving 21000 steps...", "Setting end switch bit...",
                    "Moving to test position...", "Testing for grating one...",
                    "Clearing end switch bit. Grating one found!", "Clearing end switch bit...",
                    "Moving 21000 steps..."));

    const auto second = NewTriax();
    EXPECT_EQ(Call(second, &IZephTriax::Init), 1);
    EXPECT_EQ(Call(second, &IZephTriax::get_Grating), 1);
    EXPECT_EQ(TakeMotion(), "");
}

TEST_F(TurretTest, InitTrustsOnlyAKeptPositionWithAStoredGrating) {
    const auto triax = NewTriax();
    const std::tuple<long, long, const char*> untrusted[] = {
        {0, 0, "2"}, {7, 8, "2"}, {7, 7, ""}, {7, 7, "0"}, {7, 7, "4"}, {7, 7, "2147483647"}};
    for (const auto& [a, b, stored] : untrusted) {
        sim::SetMotor(1, {.checkValueA = a, .checkValueB = b});
        test::WriteSettings("Triax", {{"LastGrating", stored}});
        // Already while the box stands, since that is when somebody ends the host.
        user.Expect({"No grating found!", "Triax", kError}, [] { EXPECT_EQ(LastGrating(), "-1"); });
        EXPECT_EQ(Call(triax, &IZephTriax::Init), 0) << stored;
        EXPECT_EQ(TakeMotion(), kToStart + Times(3, kTestForOne + kTurn));
        EXPECT_EQ(Call(triax, &IZephTriax::get_Grating), -1);
    }

    KeepPosition(2);
    EXPECT_EQ(Call(triax, &IZephTriax::Init), 1);
    EXPECT_EQ(Call(triax, &IZephTriax::get_Grating), 2);
    EXPECT_EQ(TakeMotion(), "");
}

TEST_F(TurretTest, AFailedReferenceSearchFailsInit) {
    struct Case {
        std::string sensor, motion, message;
    };
    const Case cases[] = {
        {Times(40, "1"), kProbe + Times(32, kLeave + "? ") + kLeave,
         "Reference position not found!\nMaximum number of search iterations reached (32)!\n"
         "Seems like the reference position sensor doesn't react anymore."},
        {"01", kEmptyPass, "No reference position found!"},
        {"", Times(33, kEmptyPass), kUnstable},
        {Times(32, "00") + kReferenceFound, Times(32, kEmptyPass) + kConfirmingPass, kUnstable},
    };
    const auto triax = NewTriax();
    for (const Case& failure : cases) {
        test::WriteSettings("Triax", {{"LastGrating", "2"}});
        ScriptSensor("1" + failure.sensor);
        user.Expect({failure.message, "Triax", kError});
        EXPECT_EQ(Call(triax, &IZephTriax::Init), 0);
        EXPECT_EQ(TakeMotion(), kToStart + kTestForOne + "off " + kBeginSearch + failure.motion);
        EXPECT_EQ(StatusTexts().back(), "(Triax reference position faild!)");
        EXPECT_EQ(Call(triax, &IZephTriax::get_Grating), -1);
        EXPECT_EQ(LastGrating(), "-1");
    }

    ScriptSensor("1" + Times(31, "00") + kReferenceFound);
    EXPECT_EQ(Call(triax, &IZephTriax::Init), 1);
}

TEST_F(TurretTest, AnErrorOfTheStepperServerEndsInitAndLeavesNoGratingStored) {
    const auto triax = NewTriax();
    sim::Fail("StepperServer.GetMotorState", E_ABORT, {.after = 2});
    EXPECT_EQ(test::FailureOf([&] { Call(triax, &IZephTriax::Init); }), E_ABORT);
    EXPECT_EQ(LastGrating(), "-1");
    EXPECT_EQ(Call(triax, &IZephTriax::get_Grating), -1);
}

TEST_F(TurretTest, ChoosingAGratingTurnsOnwardAndSeeksTheReference) {
    KeepPosition(2);
    const auto triax = NewTriax();
    const std::tuple<long, std::string, long> choices[] = {
        {2, "", 2},
        {3, kTurn + kShortSearch, 3},
        {1, kTurn + kShortSearch, 1},
        {3, kTurn + kTurn + kShortSearch, 3},
        {0, kShortSearch, 3},
        {4, kShortSearch, 3},
    };
    for (const auto& [choice, motion, inBeam] : choices) {
        ScriptSensor(kReferenceFound);
        Call(triax, &IZephTriax::put_Grating, choice);
        EXPECT_EQ(TakeMotion(), motion) << choice;
        EXPECT_EQ(StatusTexts().back(), text::Format("(Setting grating %ld...)", choice));
        EXPECT_EQ(Call(triax, &IZephTriax::get_Grating), inBeam);
        EXPECT_EQ(LastGrating(), std::to_string(inBeam));
    }
}

TEST_F(TurretTest, AReferenceMissedWhileChoosingAGratingUndoesTheInitialisation) {
    KeepPosition(1);
    const auto triax = NewTriax();
    const auto expectNothingKnown = [&] {
        EXPECT_EQ(LastGrating(), "-1");
        EXPECT_EQ(Call(triax, &IZephTriax::get_Grating), -1);
        EXPECT_EQ(Call(triax, &IZephTriax::get_Wavelength), -1.0);
        EXPECT_EQ(Call(triax, &IZephTriax::get_Dispersion), -1.0);
    };
    for (const auto& [choice, turns] : {std::pair(2, 1), {0, 0}}) {
        ScriptSensor("01");
        user.Expect({"No reference position found!", "Triax", kError}, expectNothingKnown);
        Call(triax, &IZephTriax::put_Grating, choice);
        expectNothingKnown();
        Call(triax, &IZephTriax::put_Wavelength, 500.0);
        EXPECT_EQ(TakeMotion(), Times(turns, kTurn) + kBeginSearch + kEmptyPass) << choice;
        EXPECT_EQ(StatusTexts().back(), "(Triax reference position faild!)");

        // The check values still agree, and yet the next Init searches.
        ScriptSensor("1" + kReferenceFound);
        EXPECT_EQ(Call(triax, &IZephTriax::Init), 1);
        EXPECT_EQ(TakeMotion(), kToStart + kTestForOne + "off " + kShortSearch);
    }

    sim::Fail("StepperServer.GetMotorState", E_ABORT, {.times = 1});
    EXPECT_EQ(triax->put_Grating(2), E_ABORT);
    expectNothingKnown();

    ScriptSensor("1" + kReferenceFound);
    EXPECT_EQ(Call(triax, &IZephTriax::Init), 1);
    sim::Fail("StepperServer.MoveRelative", E_ABORT, {.after = 1});
    EXPECT_EQ(triax->put_Grating(2), E_ABORT) << "in mid-turn";
    expectNothingKnown();
}

}  // namespace
