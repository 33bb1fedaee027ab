#include "idl/KorvexIlvon.h"
#include "idl/Outside.h"
#include "sim/station.h"
#include "tests/scan/recording_loss.h"
#include "tests/spectrograph/jobin_yvon_fixture.h"
#include "tests/support/broken_class.h"

namespace {

using testing::Contains;
using testing::IsSupersetOf;

class RecordingTest : public test::JobinYvonFixture {
protected:
    RecordingTest() { test::WriteSettings("JobinYvon", {{"Port", " "}}); }
};

TEST_F(RecordingTest, RecordsThroughTheDetectorAlsoWithTheLineSwitchedOff) {
    sim::SimulatedStation station;
    const auto control = Create();
    EXPECT_EQ(Call(control, &I::Init), 1);
    EXPECT_EQ(Call(control, &I::get_Wavelength), -1.0);
    EXPECT_EQ(Call(control, &I::get_Grating), -1);

    const auto workspace = com::Create<SpectraWorkspace, ISpectraWorkspace>();
    const auto spectrum = Call(workspace, &ISpectraWorkspace::CreateSpectrum, "Record");
    test::WriteSettings("SCAN", {{"ExpTime", "70"}, {"NumScans", "2"}});
    station.box.TakeCommands();
    Call(control, &I::ScanWithLastParameters);
    EXPECT_THAT(station.box.TakeCommands(), IsEmpty());

    Call(workspace, &ISpectraWorkspace::put_ActiveSpectrum, spectrum);
    Call(control, &I::ScanWithLastParameters);
    EXPECT_THAT(station.box.TakeCommands(), IsSupersetOf({"sxpo 70", "scan 2"}));
    EXPECT_EQ(Call(spectrum, &ISpectrum::get_NumScans), 2);

    EXPECT_EQ(Call(control, &I::Scan, spectrum, 3, 10.0), 1);
    EXPECT_EQ(Call(spectrum, &ISpectrum::get_NumScans), 3);

    EXPECT_GT(Call(control, &I::ScanSignalLevel, 80.0), sim::Detector::kDarkLevel);
    EXPECT_THAT(station.box.TakeCommands(), Contains("sxpo 80"));
    Call(control, &I::DummyReadout);
    EXPECT_THAT(station.box.TakeCommands(), Contains("sxpo 60"));  // the detector's shortest
    EXPECT_EQ(station.jobinYvon.TakeInput(), "");
}

TEST_F(RecordingTest, ReportsAMissingDetector) {
    {
        const test::BrokenClass broken(__uuidof(ZephScan));
        EXPECT_EQ(test::FailureOf(Create), REGDB_E_CLASSNOTREG);
    }
    const test::BrokenClass foreign(__uuidof(ZephScan), E_NOINTERFACE);
    EXPECT_EQ(Create()->DummyReadout(), E_POINTER);
}

class RecordingLossTest : public test::RecordingLossFixture {
protected:
    RecordingLossTest() { test::WriteSettings("JobinYvon", {{"Port", " "}}); }
};

TEST_F(RecordingLossTest, AScanEndsOnceTheDetectorsBoxIsGone) {
    ExpectEachLossToEndTheRecording({[](ISpectrum* spectrum) {
        return Call(com::Create<JobinYvonController, IJobinYvonController>(),
                    &IJobinYvonController::Scan, spectrum, 1, double{test::kMinimalExposure});
    }});
}

}  // namespace
