// The two controls' own members and their dialogs.
#include "scan/resource.h"
#include "tests/scan/detector_fixture.h"

namespace {

test::Box RangeHint(int min, int max) {
    return {text::Format("Please enter an integer between %d and %d.", min, max), "KorvexIlvon",
            MB_ICONEXCLAMATION};
}

class ZephScanTest : public test::DetectorFixture {
protected:
    static test::Window Open(const com::Ptr<IZephScan>& through) {
        Call(through, &IZephScan::ShowAutoScan);
        return test::Window("Auto Scan");
    }

    void ExpectIntegration(const std::string& limit, const std::string& start) {
        box.Expect({{limit, "OK"}, {start, ""}, {"xstx", "Intgr=99999"}});
        ExpectEndAndOnlyBlock({7, 8});
    }
};

TEST_F(ZephScanTest, PropertiesGoToTheDetectorAndAreSharedByAllObjects) {
    box.Expect({{"SNCH 1600", "OK"}, {"smxp 12", "?CMD"}, {"sgai -3", "OK"}});
    Call(detector, &IZephScan::put_NumChannels, 1600);
    Call(detector, &IZephScan::put_MaxOverrangeChannels, 12);
    Call(detector, &IZephScan::put_Gain, -3);

    const auto other = com::Create<ZephScan, IZephScan>();
    EXPECT_EQ(Call(other, &IZephScan::get_NumChannels), 1600);
    EXPECT_EQ(Call(other, &IZephScan::get_MaxOverrangeChannels), 12);
    EXPECT_EQ(Call(other, &IZephScan::get_Gain), -3);
}

TEST_F(ZephScanTest, InitialisesAgainOnlyAfterItsDialogWentWithTheLastObject) {
    detector.Reset();
    detector = com::Create<ZephScan, IZephScan>();

    const test::Window dialog = Open(detector);
    auto fixed = com::Create<ZephIlvonFixed, IZephIlvonFixed>();
    detector.Reset();
    EXPECT_TRUE(dialog.IsVisible());
    ActivateSpectrum();
    ExpectIntegration("slev 65536", "intg 50 1");
    dialog.Click(IDC_AUTO_SCAN);

    fixed.Reset();
    EXPECT_FALSE(dialog.Exists());
    box.Expect({{"smxp 1024", "OK"}});
    detector = com::Create<ZephScan, IZephScan>();
}

TEST_F(ZephScanTest, TheDialogSavesItsFieldsAndIntegratesIntoTheActiveSpectrum) {
    ActivateSpectrum();
    test::Window dialog = Open(detector);
    EXPECT_EQ(GetFocus(), dialog[IDC_AUTO_SCAN].Window());
    EXPECT_EQ(dialog[IDC_SATURATION_LEVEL].Text(), "50.00");
    for (const int field : {IDC_INTEGRATOR_COUNT, IDC_NUM_SCANS}) {
        dialog.Type(field, "0");
        user.Expect(RangeHint(1, 1'000'000'000));
        dialog.Click(IDC_AUTO_SCAN);
        dialog.Type(field, "3");
    }
    EXPECT_EQ(sim::ReadSetting("AutoScan", "MaxIntegratorCount"), std::nullopt);

    dialog.Type(IDC_SATURATION_LEVEL, "none");
    dialog.Click(IDC_AUTO_SCAN);

    dialog.Type(IDC_INTEGRATOR_COUNT, "4000");
    dialog.Type(IDC_SATURATION_LEVEL, "12,5");
    dialog.Click(IDC_AUTO_DUMMY_READOUT);
    ExpectSignalLevel("Mean=1");
    ExpectIntegration("slev 4000", "intg 12 3");
    dialog.Click(IDC_AUTO_SCAN);
    EXPECT_THAT(Recorded(), ElementsAre(7, 8));

    dialog.Close();
    EXPECT_FALSE(dialog.Exists());
    dialog = Open(detector);
    EXPECT_EQ(dialog[IDC_INTEGRATOR_COUNT].Text(), "4000");
    EXPECT_EQ(dialog[IDC_SATURATION_LEVEL].Text(), "12.50");
    EXPECT_EQ(dialog[IDC_NUM_SCANS].Text(), "3");
    EXPECT_TRUE(dialog[IDC_AUTO_DUMMY_READOUT].IsChecked());

    test::WriteSettings(
        "AutoScan", {{"MaxIntegratorCount", "9"}, {"SaturationLevel", "80"}, {"NumScans", "2"}});
    ExpectIntegration("slev 9", "intg 80 2");
    EXPECT_EQ(Call(detector, &IZephScan::AutoScanWithLastParameters), 1);
}

class FixedGratingTest : public test::DetectorFixture {
protected:
    test::Window Open() {
        Call(fixed, &IZephIlvonFixed::ShowSpectrograph);
        return test::Window("Ilvon Fixed Grating");
    }

    com::Ptr<IZephIlvonFixed> fixed = com::Create<ZephIlvonFixed, IZephIlvonFixed>();
};

TEST_F(FixedGratingTest, NothingMovesAndTheScansGoToTheDetector) {
    EXPECT_EQ(Call(fixed, &IZephIlvonFixed::Init), 1);
    Call(fixed, &IZephIlvonFixed::put_Grating, 2);
    Call(fixed, &IZephIlvonFixed::put_Wavelength, 500.0);
    EXPECT_EQ(Call(fixed, &IZephIlvonFixed::get_Grating), 0);
    EXPECT_EQ(Call(fixed, &IZephIlvonFixed::get_Wavelength), 0.0);
    EXPECT_EQ(Call(fixed, &IZephIlvonFixed::get_Dispersion), 0.0);

    ExpectSignalLevel("Mean=1");
    Call(fixed, &IZephIlvonFixed::DummyReadout);

    Call(fixed, &IZephIlvonFixed::ScanWithLastParameters);  // there is no active spectrum yet
    ActivateSpectrum();
    ExpectStart(1000, 1);
    ExpectEndAndOnlyBlock({7});
    Call(fixed, &IZephIlvonFixed::ScanWithLastParameters);
    EXPECT_THAT(Recorded(), ElementsAre(7));

    sim::Fail("SpectraWorkspace.Create", E_ABORT);
    EXPECT_EQ(fixed->ScanWithLastParameters(), E_ABORT);
}

TEST_F(FixedGratingTest, TheDialogSavesItsFieldsAndScansIntoTheActiveSpectrum) {
    ActivateSpectrum();
    test::WriteSettings("SCAN", {{"ExpTime", "20"}, {"NumScans", "0"}});
    test::Window dialog = Open();
    EXPECT_EQ(dialog[IDC_EXPOSURE_TIME].Text(), "50");
    user.Expect(RangeHint(1, 1'000'000));
    dialog.Click(IDC_START_SCAN);
    dialog.Type(IDC_NUM_SCANS, "2");
    dialog.Type(IDC_EXPOSURE_TIME, "1000001");
    user.Expect(RangeHint(0, 1'000'000));
    dialog.Click(IDC_START_SCAN);
    EXPECT_EQ(sim::ReadSetting("SCAN", "NumScans"), "0");

    dialog.Type(IDC_EXPOSURE_TIME, "0");
    dialog.Click(IDC_START_SCAN);
    EXPECT_EQ(sim::ReadSetting("SCAN", "ExpTime"), "0");

    dialog.Click(IDC_FIXED_DUMMY_READOUT);
    dialog.Close();
    dialog = Open();
    dialog.Type(IDC_EXPOSURE_TIME, "70");
    ExpectSignalLevel("Mean=1");
    ExpectStart(70, 2);
    ExpectEndAndOnlyBlock({7});
    dialog.Click(IDC_START_SCAN);
    EXPECT_THAT(Recorded(), ElementsAre(7));

    fixed.Reset();
    EXPECT_FALSE(dialog.Exists()) << "a ZephScan does not keep this dialog";
}

}  // namespace
