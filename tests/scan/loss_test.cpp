// Recordings of the detector's own controls that lose their box or hear it only garbled.
#include "tests/scan/recording_loss.h"

namespace {

using namespace std::string_literals;
using test::RecordingWay;

class RecordingLossTest : public test::RecordingLossFixture {
protected:
    static inline const RecordingWay kTimedScan{[](ISpectrum* spectrum) {
        return Call(com::Create<ZephScan, IZephScan>(), &IZephScan::Scan, spectrum, 1,
                    double{test::kMinimalExposure});
    }};
};

TEST_F(RecordingLossTest, ATimedScanEndsOnceItsBoxIsGone) {
    ExpectEachLossToEndTheRecording(kTimedScan);
}

TEST_F(RecordingLossTest, AnIntegrationEndsOnceItsBoxIsGone) {
    ExpectEachLossToEndTheRecording({[](ISpectrum* spectrum) {
                                         return Call(com::Create<ZephScan, IZephScan>(),
                                                     &IZephScan::AutoScan, spectrum, 100, 50.0, 1);
                                     },
                                     true});
}

TEST_F(RecordingLossTest, AFixedGratingScanEndsOnceItsBoxIsGone) {
    ExpectEachLossToEndTheRecording({[](ISpectrum* spectrum) {
        return Call(com::Create<ZephIlvonFixed, IZephIlvonFixed>(), &IZephIlvonFixed::Scan,
                    spectrum, 1, double{test::kMinimalExposure});
    }});
}

struct Garble {
    const char* name;
    std::string answer;
};

class GarbleTest : public RecordingLossTest, public testing::WithParamInterface<Garble> {};

// Each poll of the wait for the scan's end is garbled from the start on. Every garbled poll costs
// the time in which its answer might still come, so each case runs on its own.
TEST_P(GarbleTest, AScanEndsWhenItsBoxOnlyGarbles) {
    Expect(kTimedScan, Step::kStarted);
    box->ExpectBytes(std::vector<test::Exchange>(5, {"XSTX\r", GetParam().answer}));
    Begin();
    EXPECT_EQ(kTimedScan.record(spectrum.Get()), 0);
    ExpectOnlyTheWindowClosed();
}

INSTANTIATE_TEST_SUITE_P(Each, GarbleTest,
                         testing::Values(Garble{"WrongEcho", "XSTY\r"},
                                         Garble{"CutReply", "XSTX\rStatus=Sc"},
                                         Garble{"Nul", "XSTX\rStatus=S\0can\r"s},
                                         Garble{"AboveThePrintable", "XSTX\rStatus=Scan\xff\r"}),
                         [](const testing::TestParamInfo<Garble>& garble) {
                             return std::string(garble.param.name);
                         });

// A poll that hears the scan run starts the count of unheard ones anew.
TEST_F(RecordingLossTest, AScanWaitsOnAfterAPollThatHeardItsBox) {
    Expect(kTimedScan, Step::kStarted);
    box->ExpectBytes(std::vector<test::Exchange>(2, {"XSTX\r", "XSTY\r"}));
    box->Expect({{"XSTX", "Status=Scan"}});
    box->ExpectBytes(std::vector<test::Exchange>(4, {"XSTX\r", "XSTY\r"}));
    box->Expect({{"XSTX", "Status=Idle"}});
    Expect(kTimedScan, Step::kAll, Step::kStatus);
    EXPECT_EQ(kTimedScan.record(spectrum.Get()), 1);
}

}  // namespace
