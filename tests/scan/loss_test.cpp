// Recordings of the detector's own controls that lose their box or hear it only garbled.
#include "tests/scan/recording_loss.h"

namespace {

using namespace std::string_literals;
using test::RecordingWay;

class RecordingLossTest : public test::RecordingLossFixture {
protected:
    // Each case answers every poll so.
    void ExpectEachGarbleToEndTheScan(
        std::initializer_list<std::pair<const char*, std::string>> garbles) {
        for (const auto& [garble, answer] : garbles) {
            SCOPED_TRACE(garble);
            Expect(kTimedScan, Step::kStarted);
            box->ExpectBytes(std::vector<test::Exchange>(5, {"XSTX\r", answer}));
            Begin();
            EXPECT_EQ(kTimedScan.record(spectrum.Get()), 0);
            ExpectOnlyTheWindowClosed();
        }
    }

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

// Each poll of the wait for the scan's end is garbled from the start on; one that hears the scan
// run starts the count anew.
TEST_F(RecordingLossTest, AScanEndsWhenItsBoxOnlyGarbles) {
    ExpectEachGarbleToEndTheScan(
        {{"a wrong echo", "XSTY\r"}, {"a reply cut short", "XSTX\rStatus=Sc"}});

    Expect(kTimedScan, Step::kStarted);
    box->ExpectBytes(std::vector<test::Exchange>(4, {"XSTX\r", "XSTY\r"}));
    box->Expect({{"XSTX", "Status=Scan"}});
    box->ExpectBytes(std::vector<test::Exchange>(4, {"XSTX\r", "XSTY\r"}));
    box->Expect({{"XSTX", "Status=Idle"}});
    Expect(kTimedScan, Step::kAll, Step::kStatus);
    EXPECT_EQ(kTimedScan.record(spectrum.Get()), 1);
}

TEST_F(RecordingLossTest, AScanEndsWhenItsBoxSendsOnlyBrokenLines) {
    ExpectEachGarbleToEndTheScan({{"a NUL in the reply", "XSTX\rStatus=S\0can\r"s},
                                  {"a byte above the printable ones", "XSTX\rStatus=Scan\xff\r"}});
}

}  // namespace
