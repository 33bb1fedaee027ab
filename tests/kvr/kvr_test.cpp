// Where the KVR drive, its panel and its assistant differ from those of the Triax.
#include "idl/KorvexKVR.h"
#include "tests/triax/drive_fixture.h"

namespace {

using test::kError;
using test::kHint;
using test::kQuestion;
using test::StoredNumber;

constexpr char kCaption[] = "QLX Control";
constexpr char kInitialise[] = "Do you want to initialize the QLX now?";
constexpr char kAssistant[] = "QLX - Calibration Assistant";

class KvrTest : public test::DriveFixture {
protected:
    KvrTest() {
        test::WriteSettings("QLX", {{"Wave2StepsCoeff0", "-600"},
                                    {"Wave2StepsCoeff1", "2"},
                                    {"Steps2WaveCoeff0", "300"},
                                    {"Steps2WaveCoeff1", "0.5"},
                                    {"DispersionCoeff1", "0.25"},
                                    {"Hysterese", "30"}});
        HomeAt(1000);
        kvr = NewKvr();
    }

    static com::Ptr<IZephKVR> NewKvr() { return com::Create<ZephKVR, IZephKVR>(); }
    static size_t ReferenceRuns() { return sim::Calls("StepperServer.ReferenceRun(1)").size(); }

    // A reference run ends at this raw position.
    static void HomeAt(long home) {
        sim::SetMotor(1, {.travel = [home](long, long to) { return to == 0 ? home : to; }});
    }

    test::Window Show(int answer) {
        user.Expect({kInitialise, kCaption, kQuestion, answer});
        if (answer == IDNO) {
            user.Expect({"You can initialize the QLX manually by selecting a wavelength.", kCaption,
                         kHint});
        }
        Call(kvr, &IZephKVR::ShowSpectrograph);
        return test::Window(kCaption);
    }

    com::Ptr<IZephKVR> kvr;
};

TEST_F(KvrTest, SettingAWavelengthHomesOnceAndCountsFromThere) {
    EXPECT_EQ(Call(kvr, &IZephKVR::get_Wavelength), -1.0);
    Call(kvr, &IZephKVR::put_Wavelength, 550.0);
    EXPECT_EQ(sim::GetMotor(1).position, 1500);
    EXPECT_EQ(Call(kvr, &IZephKVR::get_Wavelength), 550.0);
    EXPECT_EQ(Call(kvr, &IZephKVR::get_Dispersion), 125.0);
    EXPECT_THAT(StatusTexts(), ElementsAre("(Setting wavelength 550.000000...)", "(Ready)"));

    kvr.Reset();
    kvr = NewKvr();
    EXPECT_EQ(Call(kvr, &IZephKVR::get_Dispersion), -1.0);
    Call(kvr, &IZephKVR::put_Wavelength, 500.0);
    EXPECT_THAT(BacklashMoves(), ElementsAre("(1, 500, 30)", "(1, -100, 30)"));
    EXPECT_EQ(ReferenceRuns(), 1u);

    // The code for an unknown position is not shifted like a position.
    sim::SetMotor(1, {.positionKnown = false});
    EXPECT_EQ(Call(kvr, &IZephKVR::get_Wavelength), -1.0);
    EXPECT_EQ(test::ReadHostFile("triax.log"), std::nullopt);
}

TEST_F(KvrTest, AnUnknownPositionGivesNoWavelengthAndNoMoveWhateverTheServersCodes) {
    Call(kvr, &IZephKVR::Init);
    const struct {
        const char* refusedCode;  // which then reads 0
        sim::Motor motor;
        double wavelength;
        test::Texts moves;  // for 500 nm
    } cases[] = {
        {nullptr, {.position = 1500}, 550.0, {"(1, -100, 30)"}},
        {nullptr, {.position = 1500, .positionKnown = false}, -1.0, {}},
        {"StepperServer.get_InvalidPositionCode", {.position = 0}, -1.0, {}},
        {"StepperServer.get_InvalidPositionCode", {.position = 1500}, 550.0, {"(1, -100, 30)"}},
        {"StepperServer.get_EndSwitchCode", {.position = 1500, .positionKnown = false}, -1.0, {}},
    };
    for (const auto& [refusedCode, motor, wavelength, moves] : cases) {
        if (refusedCode != nullptr) sim::Refuse(refusedCode);
        sim::SetMotor(1, motor);
        const auto drive = NewKvr();
        EXPECT_EQ(Call(drive, &IZephKVR::get_Wavelength), wavelength) << motor.position;
        EXPECT_EQ(Call(drive, &IZephKVR::get_Dispersion), wavelength < 0 ? -1.0 : 125.0);
        sim::StartJournal();
        Call(drive, &IZephKVR::put_Wavelength, 500.0);
        EXPECT_EQ(BacklashMoves(), moves) << motor.position;
        if (refusedCode != nullptr) sim::Restore(refusedCode);
    }
}

TEST_F(KvrTest, AKeptPositionNeedsNoHoming) {
    sim::SetMotor(1, {.position = 40, .checkValueA = 3, .checkValueB = 3});
    EXPECT_EQ(Call(kvr, &IZephKVR::Init), 1);
    EXPECT_EQ(ReferenceRuns(), 0u);
    EXPECT_EQ(Call(kvr, &IZephKVR::get_Wavelength), 320.0);
}

TEST_F(KvrTest, AFailedReferenceRunLeavesTheDriveUninitialised) {
    sim::Refuse("StepperServer.ReferenceRun");
    EXPECT_EQ(Call(kvr, &IZephKVR::Init), 0);
    const test::Window panel = Show(IDYES);
    EXPECT_EQ(panel[IDC_WAVELENGTH].Text(), "Sel. wavel.!");

    panel.Type(IDC_WAVELENGTH, "500");
    user.Expect(
        {"Setting wavelength faild!\nThe initialization of the QLX faild!\n\n"
         "Make sure the QLX initialization was successful.",
         kCaption, kError});
    panel.Click(IDC_SET_WAVELENGTH);
    user.Expect({"Initialization of the QLX faild!\nNo calibration possible!", kCaption, kError});
    panel.Click(IDC_SHOW_ASSISTANT);
    EXPECT_FALSE(test::Window(kAssistant).IsVisible());
    EXPECT_THAT(BacklashMoves(), IsEmpty());

    sim::Restore("StepperServer.ReferenceRun");
    panel.Click(IDC_INITIALIZE);
    EXPECT_EQ(panel[IDC_WAVELENGTH].Text(), "300.00");
    HomeAt(77);
    panel.Click(IDC_HOME);
    EXPECT_EQ(sim::GetMotor(1).position, 77);
    EXPECT_EQ(panel[IDC_WAVELENGTH].Text(), "300.00");
}

TEST_F(KvrTest, OnlyStartScanStoresGainAndChannelCountAndNeitherIsSent) {
    test::ActivateSpectrum();
    const test::Window panel = Show(IDNO);
    EXPECT_EQ(panel[IDC_DETECTOR_SETTING].Text(), "5");
    EXPECT_EQ(panel[IDC_CHANNEL_SETTING].Text(), "1600");
    panel.Type(IDC_CHANNEL_SETTING, "0");
    user.Expect({"Please enter an integer between 1 and 1000000000.", "KorvexKVR", kHint});
    panel.Click(IDC_START_SCAN);

    panel.Type(IDC_DETECTOR_SETTING, "0");
    panel.Type(IDC_CHANNEL_SETTING, "800");
    panel.Type(IDC_NUM_SCANS, "2");
    panel.Click(IDC_START_SCAN);
    EXPECT_THAT(TakeDetectorCalls(), ElementsAre("scan Lamp 2x1000"));

    panel.Type(IDC_DETECTOR_SETTING, "9");
    panel.Close();
    kvr.Reset();
    EXPECT_EQ(StoredNumber("SCAN", "Gain"), 0);
    EXPECT_EQ(StoredNumber("SCAN", "NumChannels"), 800);
}

TEST_F(KvrTest, TheAssistantScansWithItsGainAndCalibratesFromHome) {
    test::WriteSettings("SCAN", {{"ExpTime", "250"}});
    Show(IDNO).Click(IDC_SHOW_ASSISTANT);
    const test::Window assistant(kAssistant);
    ASSERT_TRUE(assistant.IsVisible());
    EXPECT_EQ(assistant[IDC_POSITION].Text(), "0");

    assistant.Type(IDC_DETECTOR_SETTING, "3");
    assistant.Click(IDC_SCAN);
    test::ActivateSpectrum();
    assistant.Click(IDC_SCAN);
    EXPECT_THAT(TakeDetectorCalls(), ElementsAre("gain 3", "scan Lamp 1x250"));

    test::AddPeak(assistant, 612, "420");
    for (const auto& [position, wavelength] :
         {std::pair(0, "400"), {1000, "500"}, {2000, "610"}, {3000, "736"}}) {
        test::MoveMotorTo(assistant, position);
        test::AddPeak(assistant, 512, wavelength);
    }
    EXPECT_EQ(sim::GetMotor(1).position, 4000);
    EXPECT_EQ(StoredNumber("QLXFitAssistant", "WaveCount"), 5);

    user.Expect(
        {"Calculation of Calibration poynomial succeeded.\n"
         "Wavelength To Steps: -1.67418e-06x^3+-0.00180099x^2+12.6421x+-4661.55\n"
         "Steps To Wavelength: 1e-09x^3+2e-06x^2+0.097x+400\n\n"
         "The coefficients have been stored in the calibration file.",
         "Calibration assistant"});
    assistant.Click(IDOK);
    EXPECT_EQ(StoredNumber("QLX", "Steps2WaveCoeff1"), 0.097);
    EXPECT_EQ(StoredNumber("QLX", "DispersionCoeff0"), 0.2);
    EXPECT_EQ(StoredNumber("QLX", "DispersionCoeff1"), 0.0);
    EXPECT_NEAR(Call(kvr, &IZephKVR::get_Wavelength), 736.0, 1e-6);
}

TEST_F(KvrTest, TheAssistantAddsNoMeasurementWhileTheStepperServerDoesNotKnowThePosition) {
    Call(kvr, &IZephKVR::Init);
    Call(kvr, &IZephKVR::ShowSpectrograph);
    test::Window(kCaption).Click(IDC_SHOW_ASSISTANT);
    const test::Window assistant(kAssistant);
    ASSERT_TRUE(assistant.IsVisible());
    test::AddAtKnownAndUnknownPositions(user, assistant, "Calibration assistant", "QLXFitAssistant",
                                        1000);
}

}  // namespace
