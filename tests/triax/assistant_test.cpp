#include <fstream>

#include "clib/com/handle.h"
#include "clib/module_dir.h"
#include "tests/support/intercept.h"
#include "tests/triax/triax_fixture.h"

// Needs the platform's base header before it.
#include <commdlg.h>

namespace {

using test::AddPeak;
using test::kError;
using test::kHint;
using test::kQuestion;
using test::MoveMotorTo;
using test::RowsOf;
using test::StoredNumber;

constexpr char kTitle[] = "Triax - Calibration Assistant";
constexpr char kCaption[] = "Triax calibration assistant";

std::string chosenFile;  // empty for a cancel

BOOL WINAPI ChooseFile(OPENFILENAMEA* request) {
    EXPECT_STREQ(request->lpstrFilter, "ASCII Data Sheets (*.asc;*.txt;*.csv)");
    EXPECT_STREQ(request->lpstrDefExt, "txt");
    lstrcpynA(request->lpstrFile, chosenFile.c_str(), static_cast<int>(request->nMaxFile));
    return !chosenFile.empty();
}

class AssistantTest : public test::TriaxFixture {
protected:
    AssistantTest() {
        KeepPosition(2, 2345);
        test::WriteSettings(
            "Triax", {{"Steps2WaveGrating2Coeff0", "300"}, {"DispersionGrating2Coeff0", "0.5"}});
        test::WriteSettings("TriaxFitAssistant", {{"WaveCount", "1"}, {"Wavelength1", "546.074"}});
        triax = NewTriax();
        Call(triax, &IZephTriax::Init);
        Open();
    }

    void Open() {
        Call(triax, &IZephTriax::ShowSpectrograph);
        test::Window("Triax Control").Click(IDC_SHOW_ASSISTANT);
        assistant = test::Window(kTitle);
        EXPECT_TRUE(assistant.IsVisible());
    }

    void PressWithFile(int button, const std::string& path) {
        const test::Intercept open("KorvexTriax.dll", "GetOpenFileNameA", ChooseFile);
        const test::Intercept save("KorvexTriax.dll", "GetSaveFileNameA", ChooseFile);
        chosenFile = path;
        assistant.Click(button);
    }

    void Load(const std::string& content) {
        std::ofstream(sheet) << content;
        PressWithFile(IDC_LOAD, sheet);
    }

    const std::string sheet = GetModuleDir() + "sheet.txt";
    com::Ptr<IZephTriax> triax;
    test::Window assistant{HWND{}};
};

TEST_F(AssistantTest, MovesAndScans) {
    EXPECT_EQ(assistant[IDC_POSITION].Text(), "2345");
    assistant.Click(IDC_FORWARD);
    assistant.Type(IDC_MOVE_BY, "30");
    assistant.Click(IDC_BACKWARD);
    assistant.Type(IDC_MOVE_BY, "-2147483648");
    assistant.Click(IDC_BACKWARD);
    EXPECT_THAT(BacklashMoves(), ElementsAre("(1, 100, 200)", "(1, -30, 200)"));
    EXPECT_EQ(assistant[IDC_POSITION].Text(), "2415");
    sim::SetMotor(1, {.position = -7});
    assistant.Activate(true);
    EXPECT_EQ(assistant[IDC_POSITION].Text(), "-7");

    test::ActivateSpectrum();
    assistant.Click(IDC_SCAN);
    assistant.Type(IDC_NUM_SCANS, "1001");
    for (const int button : {IDC_SCAN, IDC_FORWARD, IDC_ADD}) {
        user.Expect({"Please enter an integer between 1 and 1000.", "KorvexTriax", kHint});
        assistant.Click(button);
    }
    EXPECT_THAT(TakeDetectorCalls(), ElementsAre("scan Lamp 1x1000"));
    EXPECT_EQ(sim::GetMotor(1).position, -7);
}

TEST_F(AssistantTest, AddsOnlyWholeMeasurementsAndRemembersTheirWavelengths) {
    constexpr char kAddCaption[] = "Triax Calibration assistant";
    assistant.Type(IDC_PEAK_WAVELENGTH, "404.656");
    user.Expect(
        {"You have to select a spectrum and place its marker on a peak in order to add the "
         "current measurement to the calibration list!",
         kAddCaption, kError});
    assistant.Click(IDC_ADD);

    test::ActivateSpectrum();
    for (const char* invalid : {"0", "-5", "green", "1e999"}) {
        user.Expect(
            {"You have to enter a valid wavelength in order to add the current measurement "
             "to the calibration list!",
             kAddCaption, kError});
        AddPeak(assistant, 1, invalid);
    }
    AddPeak(assistant, 512.9, "404,656");
    AddPeak(assistant, 300, "404.656");
    EXPECT_THAT(RowsOf(assistant), ElementsAre("2345 512 404.656000", "2345 300 404.656000"));
    EXPECT_EQ(assistant[IDC_PEAK_WAVELENGTH].Text(), "0");
    EXPECT_THAT(assistant.Entries(IDC_PEAK_WAVELENGTH), ElementsAre("404.656000", "546.07"));
    EXPECT_EQ(StoredNumber("TriaxFitAssistant", "WaveCount"), 2);
    EXPECT_EQ(StoredNumber("TriaxFitAssistant", "Wavelength2"), 404.656);
}

TEST_F(AssistantTest, AddsNoMeasurementWhileTheStepperServerDoesNotKnowThePosition) {
    test::AddAtKnownAndUnknownPositions(user, assistant, "Triax Calibration assistant",
                                        "TriaxFitAssistant", 0);
}

TEST_F(AssistantTest, DeleteAndClearAskFirst) {
    constexpr char kDelete[] = "Do you really want to delete the selected measurement?";
    constexpr char kClear[] = "Dou you really want to clear all reference points?";
    assistant.Click(IDC_DELETE);
    test::ActivateSpectrum();
    for (const int channel : {1, 2, 3, 4}) AddPeak(assistant, channel, "1");
    const auto press = [&](int button, const char* question, int answer) {
        user.Expect({question, kCaption, kQuestion, answer});
        assistant.Click(button);
    };
    press(IDC_DELETE, kDelete, IDNO);
    press(IDC_CLEAR, kClear, IDNO);
    press(IDC_DELETE, kDelete, IDYES);  // the row added last
    LVITEMA selected{.state = LVIS_SELECTED, .stateMask = LVIS_SELECTED};
    assistant[IDC_MEASUREMENTS].Send(LVM_SETITEMSTATE, 0, &selected);
    press(IDC_DELETE, kDelete, IDYES);
    EXPECT_THAT(RowsOf(assistant), ElementsAre("2345 2 1.000000", "2345 3 1.000000"));
    press(IDC_CLEAR, kClear, IDYES);
    EXPECT_THAT(RowsOf(assistant), IsEmpty());
}

TEST_F(AssistantTest, HasOneWindowWhoseTableOutlastsCancelButNotTheCloseBox) {
    test::ActivateSpectrum();
    AddPeak(assistant, 1, "404.656");
    assistant.Click(IDCANCEL);
    EXPECT_FALSE(assistant.IsVisible());
    test::Window("Triax Control").Close();
    Open();
    EXPECT_EQ(RowsOf(assistant).size(), 1u);

    assistant.Close();
    EXPECT_FALSE(test::Window(kTitle).Exists());
    Open();
    EXPECT_THAT(RowsOf(assistant), IsEmpty());
    EXPECT_THAT(assistant.Entries(IDC_PEAK_WAVELENGTH), ElementsAre("404.66", "546.07"));
}

TEST_F(AssistantTest, MeasuresItsColumnsInTwipsOfTheScreen) {
    const com::ScreenDevice screen(GetDC(nullptr));
    const int pixelsPerInch = GetDeviceCaps(screen.get(), LOGPIXELSX);
    const auto pixels = [&](int twips) { return MulDiv(twips, pixelsPerInch, 1440); };
    std::vector<LRESULT> widths;
    for (int column = 1; column <= 3; ++column) {
        widths.push_back(assistant[IDC_MEASUREMENTS].Send(LVM_GETCOLUMNWIDTH, column));
    }
    EXPECT_THAT(widths, ElementsAre(pixels(800), pixels(800), pixels(1200)));
}

TEST_F(AssistantTest, SavesAndLoadsDataSheets) {
    test::ActivateSpectrum();
    AddPeak(assistant, 512, "404.656");
    PressWithFile(IDC_SAVE, sheet);
    std::ifstream saved(sheet, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}),
              "Position[Steps];Channel;Wavelength[nm];\r\n2345;512;404.656000;\r\n");

    // The second opens, and fails only when written.
    for (const char* unwritable : {"Z:\\no\\such\\folder.txt", "Z:\\dev\\full"}) {
        user.Expect({"Unable to create file!", "Triax Fit Assistant", kError});
        PressWithFile(IDC_SAVE, unwritable);
    }
    user.Expect({"Unable to open file!", "Triax Fit Assistant", kError});
    PressWithFile(IDC_LOAD, sheet + ".absent");
    PressWithFile(IDC_LOAD, "");
    EXPECT_THAT(RowsOf(assistant), ElementsAre("2345 512 404.656000"));

    PressWithFile(IDC_LOAD, sheet);
    EXPECT_THAT(RowsOf(assistant), ElementsAre("2345.00 512.00 404.66"));
}

TEST_F(AssistantTest, AFailedFitChangesNothing) {
    const auto fails = [&](const std::string& message, const char* caption = kCaption) {
        sim::StartJournal();
        user.Expect({message, caption, kError});
        assistant.Click(IDOK);
        EXPECT_TRUE(assistant.IsVisible());
        EXPECT_EQ(sim::LiveObjects("ZephMath"), 0);
        EXPECT_THAT(sim::Calls("SettingsStore.WriteValue"), IsEmpty());
        EXPECT_EQ(Call(triax, &IZephTriax::get_Wavelength), 300.0);
        EXPECT_EQ(Call(triax, &IZephTriax::get_Dispersion), 0.5);
    };
    sim::Fail("ZephMath.Create", E_ACCESSDENIED, {.times = 1});
    fails(com::Describe(E_ACCESSDENIED), "KorvexTriax");
    fails(
        "The calibration assistant needs at least one stepper position with two different "
        "reference peaks!\nOtherwise the calibration assistant cannot determine the dispersion of "
        "the spectrometer.");

    Load("1000;400;410\n1000;600;430\n2000;400;450\n2000;600;470\n3000;512;500\n4000;512;540\n");
    const char* const messages[] = {
        "Polynomial fit of order 2 faild for dispersion calculation!",
        "Polynomial fit for calibration polynomial 'Steps To Wavelength' faild!",
        "Polynomial fit for calibration polynomial 'Wavelength To Steps' faild!"};
    for (int fit = 0; fit < 3; ++fit) {
        sim::Refuse("ZephMath.PolyFit", {.after = fit});
        fails(messages[fit]);
    }

    // The assistant passes to an object that cannot connect, and so knows no grating.
    sim::Restore("ZephMath.PolyFit");
    sim::Fail("StepperServer.Create");
    triax = NewTriax();
    user.Expect({"You have to select a grating in order to run the calibration assistant!",
                 "Triax Control", kError});
    assistant.Click(IDOK);
    EXPECT_THAT(sim::Calls("SettingsStore.WriteValue"), IsEmpty());
}

TEST_F(AssistantTest, PointsOfAKnownCalibrationGiveItBack) {
    const auto centre = [](double x) { return 250.0 + x * (0.02 + x * (-2e-8 + x * 1e-13)); };
    const auto dispersion = [](double x) { return 0.16 + x * (-1e-6 + x * 1e-11); };
    test::ActivateSpectrum();
    const auto add = [&](long position, int channel) {
        MoveMotorTo(assistant, position);
        const double wavelength = centre(position) + (channel - 512) * dispersion(position);
        AddPeak(assistant, channel, text::Format("%.6f", wavelength));
    };
    for (const long position : {20000, 5000, 35000}) {
        for (const int channel : {400, 900, 100}) add(position, channel);
    }
    for (const long position : {12000, 28000, 40000}) add(position, 700);

    user.Expect(
        {"Calculation of Calibration poynomial for grating 2 succeeded.\n"
         "Wavelength To Steps: -5.97628e-07x^3+0.00308187x^2+48.5406x+-12316.5\n"
         "Steps To Wavelength: 1e-13x^3+-2e-08x^2+0.02x+250\n\n"
         "The coefficients have been stored in the calibration file.",
         kCaption});
    assistant.Click(IDOK);
    EXPECT_FALSE(assistant.IsVisible());

    const std::pair<const char*, double> expected[] = {
        {"Steps2WaveGrating2Coeff0", 250.0}, {"Steps2WaveGrating2Coeff1", 0.02},
        {"Steps2WaveGrating2Coeff2", -2e-8}, {"Steps2WaveGrating2Coeff3", 1e-13},
        {"DispersionGrating2Coeff0", 0.16},  {"DispersionGrating2Coeff1", -1e-6},
        {"DispersionGrating2Coeff2", 1e-11}, {"Steps2WaveGrating1Coeff0", 0.0}};
    for (const auto& [key, value] : expected) {
        EXPECT_NEAR(StoredNumber("Triax", key), value, std::abs(value) * 1e-4) << key;
    }
    for (const double wavelength : {365.02, 546.07, 1013.98}) {
        Call(triax, &IZephTriax::put_Wavelength, wavelength);
        EXPECT_NEAR(Call(triax, &IZephTriax::get_Wavelength), wavelength, 0.02);
    }
}

}  // namespace
