#include "tests/triax/triax_fixture.h"

namespace {

using test::kError;
using test::kHint;
using test::kQuestion;
using test::StoredNumber;

constexpr char kCaption[] = "Triax Control";
constexpr char kInitialise[] = "Do you want to initialize the Triax now?";
constexpr char kSetFailed[] =
    "Setting wavelength faild!\nEither no grating is selected or the initialization of the Triax "
    "faild!\n\nMake sure you have selected a grating and the Triax initialization was successful.";
const test::Box kNoInteger{"Please enter an integer.", "KorvexTriax", kHint};

class PanelTest : public test::TriaxFixture {
protected:
    test::Window Show() {
        Call(triax, &IZephTriax::ShowSpectrograph);
        return test::Window(kCaption);
    }
    test::Window ShowUninitialised() {
        user.Expect({kInitialise, kCaption, kQuestion, IDNO});
        user.Expect(
            {"You can initialize the Triax manually by selecting a grating.", kCaption, kHint});
        return Show();
    }
    test::Window ShowAtGrating(int grating) {
        KeepPosition(grating);
        Call(triax, &IZephTriax::Init);
        return Show();
    }

    static std::string CheckedGratings(const test::Window& panel) {
        std::string checked;
        for (const int id : {IDC_GRATING_1, IDC_GRATING_2, IDC_GRATING_3}) {
            if (panel[id].IsChecked()) checked += panel[id].Text();
        }
        return checked;
    }

    com::Ptr<IZephTriax> triax = NewTriax();
};

TEST_F(PanelTest, OpensWithoutAStepperServerAndRefusesWhatNeedsAGrating) {
    sim::Fail("StepperServer.Create");
    const test::Window panel = ShowUninitialised();
    ASSERT_TRUE(panel.IsVisible());
    EXPECT_EQ(panel[IDC_WAVELENGTH].Text(), "Sel. grating!");
    EXPECT_EQ(CheckedGratings(panel), "");

    panel.Click(IDC_SET_WAVELENGTH);
    panel.Type(IDC_WAVELENGTH, "500");
    user.Expect({kSetFailed, kCaption, kError});
    panel.Click(IDC_SET_WAVELENGTH);

    user.Expect({"You have to select a grating in order to run the calibration assistant!",
                 kCaption, kError});
    panel.Click(IDC_SHOW_ASSISTANT);
    EXPECT_FALSE(test::Window("Triax - Calibration Assistant").IsVisible());
}

TEST_F(PanelTest, ChoosesGratingsAndSetsWavelengths) {
    test::WriteSettings(
        "Triax", {{"Wave2StepsGrating3Coeff1", "1000"}, {"Steps2WaveGrating3Coeff1", "0.001"}});
    KeepPosition(3);
    ScriptSensor(kReferenceFound);
    user.Expect({kInitialise, kCaption, kQuestion, IDYES});
    const test::Window panel = Show();
    EXPECT_EQ(CheckedGratings(panel), "1");

    ScriptSensor(kReferenceFound);
    panel.Click(IDC_GRATING_3);
    EXPECT_EQ(Call(triax, &IZephTriax::get_Grating), 3);
    EXPECT_EQ(CheckedGratings(panel), "3");

    panel.Type(IDC_WAVELENGTH, "404,659");
    panel.Click(IDC_SET_WAVELENGTH);
    EXPECT_EQ(sim::GetMotor(1).position, 404659);
    EXPECT_EQ(panel[IDC_WAVELENGTH].Text(), "404.65");

    // The complaint about another field must not cost the wavelength that was typed.
    panel.Type(IDC_WAVELENGTH, "500");
    panel.Type(IDC_NUM_SCANS, "many");
    user.Expect(kNoInteger, [&] { panel.Activate(true); });
    panel.Click(IDC_SET_WAVELENGTH);
    EXPECT_EQ(sim::GetMotor(1).position, 500000);

    sim::Refuse("StepperServer.MoveWithBacklash", {.times = 1});
    panel.Type(IDC_WAVELENGTH, "600");
    user.Expect({kSetFailed, kCaption, kError});
    panel.Click(IDC_SET_WAVELENGTH);
    EXPECT_EQ(panel[IDC_WAVELENGTH].Text(), "500.00");

    ScriptSensor(kReferenceFound);
    Call(triax, &IZephTriax::put_Grating, 2);
    panel.Activate(true);
    EXPECT_EQ(CheckedGratings(panel), "2");

    EXPECT_FALSE(IsWindowVisible(panel[IDC_HOME].Window()));
    ScriptSensor(kReferenceFound);
    TakeMotion();
    panel.Click(IDC_HOME);
    EXPECT_THAT(TakeMotion(), HasSubstr("off +21000 -14800 "));
}

TEST_F(PanelTest, TheEditorSavesWholePolynomialsOrNothing) {
    test::WriteSettings("Triax", {{"Wave2StepsGrating1Coeff0", "11"},
                                  {"Steps2WaveGrating2Coeff3", "2.5e-12"},
                                  {"DispersionGrating3Coeff2", "0.25"}});
    const test::Window panel = ShowAtGrating(2);
    const int narrow = panel.Width();
    panel.Click(IDC_TOGGLE_WIDTH);
    EXPECT_GT(panel.Width(), narrow);
    EXPECT_EQ(panel[IDC_TOGGLE_WIDTH].Text(), "Calibration <<");
    EXPECT_EQ(panel[IDC_COEFFICIENT_0].Text(), "11");

    panel.Type(IDC_COEFFICIENT_1, "77");
    panel.Click(IDC_EDITOR_GRATING_2);
    panel.Click(IDC_STEPS_TO_WAVE);
    EXPECT_EQ(panel[IDC_COEFFICIENT_1].Text(), "0");
    EXPECT_EQ(panel[IDC_COEFFICIENT_3].Text(), "2.5e-12");

    panel.Type(IDC_COEFFICIENT_0, "350");
    sim::StartJournal();
    for (const char* wrong : {"x", "1,5"}) {
        panel.Type(IDC_COEFFICIENT_2, wrong);
        user.Expect({"Please enter a number.", "KorvexTriax", kHint});
        panel.Click(IDC_SAVE);
    }
    EXPECT_THAT(sim::Calls("SettingsStore.WriteValue"), IsEmpty());
    EXPECT_EQ(Call(triax, &IZephTriax::get_Wavelength), 0.0);

    panel.Type(IDC_COEFFICIENT_0, "350");
    panel.Type(IDC_COEFFICIENT_2, "0");
    panel.Type(IDC_HYSTERESE, "800");
    panel.Click(IDC_SAVE);
    EXPECT_EQ(sim::Calls("SettingsStore.WriteValue").size(), 3u * (4 + 4 + 3) + 1);
    EXPECT_EQ(sim::ReadSetting("Triax", "Steps2WaveGrating2Coeff0"), "3.500000e+02");
    EXPECT_EQ(StoredNumber("Triax", "Wave2StepsGrating1Coeff1"), 0.0);
    EXPECT_EQ(StoredNumber("Triax", "DispersionGrating3Coeff2"), 0.25);
    EXPECT_EQ(StoredNumber("Triax", "Hysterese"), 800);
    EXPECT_EQ(Call(triax, &IZephTriax::get_Wavelength), 350.0);

    test::WriteSettings("Triax", {{"Steps2WaveGrating2Coeff0", "360"}});
    panel.Click(IDC_RESTORE);
    EXPECT_EQ(panel[IDC_COEFFICIENT_0].Text(), "360");
    EXPECT_EQ(panel[IDC_WAVELENGTH].Text(), "360.00");

    panel.Click(IDC_TOGGLE_WIDTH);
    EXPECT_EQ(panel.Width(), narrow);
    EXPECT_EQ(panel[IDC_TOGGLE_WIDTH].Text(), "Calibration >>");
}

TEST_F(PanelTest, StartScanStoresItsSettingsAndRecordsWithThem) {
    test::WriteSettings("SCAN", {{"ExpTime", "20"}});
    test::ActivateSpectrum();
    const test::Window panel = ShowAtGrating(1);
    EXPECT_EQ(panel[IDC_CHANNEL_SETTING].Text(), "1024");
    panel.Click(IDC_START_SCAN);
    EXPECT_THAT(TakeDetectorCalls(), ElementsAre("scan Lamp 1x50"));

    panel.Type(IDC_DETECTOR_SETTING, "49");
    user.Expect({"Please enter an integer between 50 and 1000000000.", "KorvexTriax", kHint});
    panel.Click(IDC_START_SCAN);
    EXPECT_THAT(TakeDetectorCalls(), IsEmpty());

    panel.Type(IDC_DETECTOR_SETTING, "250");
    panel.Type(IDC_NUM_SCANS, "3");
    panel.Type(IDC_CHANNEL_SETTING, "0");
    panel.Click(IDC_DUMMY_READOUT);
    panel.Click(IDC_START_SCAN);
    EXPECT_THAT(TakeDetectorCalls(), ElementsAre("level 50", "overrange 0", "scan Lamp 3x250"));
}

TEST_F(PanelTest, ClosingAsksAboutABadFieldAndTheLastObjectSavesTheScanSettings) {
    test::Window panel = ShowAtGrating(1);
    for (const int answer : {IDNO, IDYES}) {
        panel.Type(IDC_NUM_SCANS, "many");
        user.Expect(kNoInteger);
        user.Expect({"Do you want to abort anyway?", kCaption, kQuestion, answer});
        panel.Close();
        EXPECT_EQ(panel.Exists(), answer == IDNO);
    }

    panel = Show();
    panel.Type(IDC_NUM_SCANS, "12");
    panel.Close();
    EXPECT_FALSE(panel.Exists());
    EXPECT_EQ(sim::ReadSetting("SCAN", "NumScans"), std::nullopt);
    triax.Reset();
    EXPECT_EQ(sim::ReadSetting("SCAN", "NumScans"), "12");
}

TEST_F(PanelTest, APanelThatNeverStartedLeavesTheScanSettingsAlone) {
    test::WriteSettings("SCAN", {{"ExpTime", "300"}});
    sim::Fail("StepperServer.GetPosition", E_ABORT);
    EXPECT_EQ(triax->ShowSpectrograph(), E_ABORT);
    triax.Reset();
    EXPECT_EQ(sim::ReadSetting("SCAN", "ExpTime"), "300");
}

TEST_F(PanelTest, TheInitialisationGoesWithTheLastObjectOnlyIfThereWasAPanel) {
    KeepPosition(2);
    Call(triax, &IZephTriax::Init);
    triax.Reset();
    triax = NewTriax();
    EXPECT_EQ(Call(triax, &IZephTriax::get_Grating), 2);

    // Panel and assistant pass to an object that has never connected.
    const test::Window panel = Show();
    panel.Click(IDC_SHOW_ASSISTANT);
    const test::Window assistant("Triax - Calibration Assistant");
    triax = NewTriax();
    SendMessageA(assistant.Handle(), WM_COMMAND, IDC_FORWARD, 0);
    EXPECT_EQ(sim::GetMotor(1).position, 100);

    triax.Reset();
    EXPECT_FALSE(panel.Exists());
    EXPECT_FALSE(assistant.Exists());
    EXPECT_EQ(Call(NewTriax(), &IZephTriax::get_Grating), -1);
}

}  // namespace
