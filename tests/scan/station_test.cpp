// Whole recordings, against the simulated detector.
#include "sim/station.h"

#include "idl/KorvexController.h"
#include "tests/scan/detector_fixture.h"
#include "tests/support/broken_class.h"

namespace {

using sim::FrameFault;

class StationTest : public test::SpectrumFixture {
protected:
    // The first call starts the link up, with the settings as they are then.
    const com::Ptr<IZephScan>& Detector() {
        if (!detector_) detector_ = com::Create<ZephScan, IZephScan>();
        return detector_;
    }
    long Scan(double exposureTime = 60) {
        return Call(Detector(), &IZephScan::Scan, spectrum, 1, exposureTime);
    }

    void ExpectExactSpectrum() {
        EXPECT_EQ(Scan(), 1);
        EXPECT_EQ(Recorded(), station.detector.Channels());
    }

    sim::SimulatedStation station;

private:
    com::Ptr<IZephScan> detector_;
};

TEST_F(StationTest, TheLinesGrowWithTheExposureAndFollowTheShift) {
    station.detector.SetLineShift([] { return -92.0; });
    EXPECT_EQ(Scan(200), 1);
    const test::Values channels = Recorded();
    ASSERT_EQ(channels.size(), 1024u);
    EXPECT_EQ(std::ranges::max_element(channels) - channels.begin(), 700);
    EXPECT_NEAR(channels[700], sim::Detector::kDarkLevel + 200 * 50, 4);
    EXPECT_NEAR(channels[792], sim::Detector::kDarkLevel, 4);
    EXPECT_EQ(std::ranges::count(station.box.TakeCommands(), "XNXT"), 15);
}

class FaultTest : public StationTest, public testing::WithParamInterface<FrameFault> {};

// The scan before leaves a last block behind that a careless repeat would fetch.
TEST_P(FaultTest, LeavesTheSpectrumExact) {
    Call(Detector(), &IZephScan::put_NumChannels, 192);
    ExpectExactSpectrum();
    for (const int request : {0, 1, 2}) {
        SCOPED_TRACE(request);
        station.detector.Spoil(request, GetParam());
        station.box.TakeCommands();
        ExpectExactSpectrum();
        const auto isRequest = [](const std::string& line) {
            return line == "XBIN" || line == "XNXT" || line == "XREP";
        };
        EXPECT_GT(std::ranges::count_if(station.box.TakeCommands(), isRequest), 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Frame, FaultTest,
                         testing::Values(FrameFault::kFlippedBit, FrameFault::kCut,
                                         FrameFault::kMissing, FrameFault::kWrongSize,
                                         FrameFault::kRequestLost));

TEST_F(StationTest, ABlockMayBeLongerThanOneReadOfTheLink) {
    test::WriteSettings("COMMUNICATION32", {{"BlockSize", "1500"}});
    Call(Detector(), &IZephScan::put_NumChannels, 1600);
    ExpectExactSpectrum();
}

TEST_F(StationTest, ABlockSizeBelowOneFailsTheRecording) {
    test::WriteSettings("COMMUNICATION32", {{"BlockSize", "0"}});
    EXPECT_EQ(Scan(), 0);
    EXPECT_THAT(Recorded(), IsEmpty());
}

TEST_F(StationTest, AnOfflineLinkRecordsNothing) {
    test::WriteSettings("COMMUNICATION32", {{"Com", ""}});
    EXPECT_EQ(Scan(), 0);
    EXPECT_EQ(Call(Detector(), &IZephScan::AutoScan, spectrum, 100, 50.0, 1), 0);
    EXPECT_EQ(Call(Detector(), &IZephScan::GetSignalLevel, 60.0), 0.0);
    EXPECT_THAT(Recorded(), IsEmpty());
}

// The detector would start and send its channels, but it has not been told the exposure.
TEST_F(StationTest, AnOfflineLinkRecordsNothingEvenWithItsPortOpen) {
    test::WriteSettings("COMMUNICATION32", {{"SkipInit", "True"}});
    Call(Detector(), &IZephScan::put_NumChannels, 64);
    EXPECT_EQ(Scan(200), 0);
    EXPECT_THAT(Recorded(), IsEmpty());
}

TEST_F(StationTest, WithoutAControllerNothingIsStoredOrRecorded) {
    const test::BrokenClass broken(__uuidof(Controller));
    Call(Detector(), &IZephScan::put_NumChannels, 1);
    Call(Detector(), &IZephScan::put_MaxOverrangeChannels, 2);
    Call(Detector(), &IZephScan::put_Gain, 3);
    EXPECT_EQ(Call(Detector(), &IZephScan::get_NumChannels), 1024);
    EXPECT_EQ(Call(Detector(), &IZephScan::get_MaxOverrangeChannels), 1024);
    EXPECT_EQ(Call(Detector(), &IZephScan::get_Gain), 5);
    EXPECT_EQ(Scan(), 0);
    EXPECT_EQ(Call(Detector(), &IZephScan::AutoScan, spectrum, 100, 50.0, 1), 0);
    EXPECT_EQ(Call(Detector(), &IZephScan::GetSignalLevel, 60.0), 0.0);
}

}  // namespace
