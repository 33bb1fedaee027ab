// The timed scan, the integrating scan and the signal level.
#include <cmath>

#include "clib/host_spectrum.h"
#include "sim/indicators.h"
#include "tests/scan/detector_fixture.h"

namespace {

using testing::StartsWith;

class RecordingTest : public test::DetectorFixture {
protected:
    long AutoScan(int maxCount, double level, int numScans) {
        return Call(detector, &IZephScan::AutoScan, spectrum, maxCount, level, numScans);
    }
    double SignalLevel(double exposureTime) {
        return Call(detector, &IZephScan::GetSignalLevel, exposureTime);
    }

    std::pair<long, double> ScansAndExposure() const {
        return {Call(spectrum, &ISpectrum::get_NumScans),
                Call(spectrum, &ISpectrum::get_ExposureTime)};
    }

    // The detector gives the same status to every query.
    void ExpectStatus(const std::string& status, int queries) {
        box.Expect({{"XSTX", "Status=Idle"}});
        for (int query = 0; query < queries; ++query) box.Expect({{"xstx", status}});
    }
    void ExpectReadoutOfOneChannel() {
        box.Expect({{"SBBL 2", "OK"}});
        ExpectBlock("XBIN", {7});
    }
};

TEST_F(RecordingTest, ATimedScanShowsItsProgressAndFillsTheSpectrumInOrder) {
    test::WriteSettings("DeviceInfo", {{"LightSource", "Sun"}, {"LightPath", "2.5"}});
    test::WriteSettings("Geographics", {{"Latitude", "47.5"}, {"Longitude", "-11"}});
    sim::Before("ProgressWindow.Close", [] { sim::WriteSetting("Geographics", "Site", "Roof"); });
    box.Expect({{"sxpo 234", " OK"}, {"scan 3", ""}, {"XSTX", "Status=Scan"}});
    ExpectEnd(3);
    ExpectBlock("XBIN", {10, 30});
    ExpectBlock("XNXT", {20});

    const DATE before = LocalTimeNow();
    EXPECT_EQ(Scan(3, 234.9), 1);
    EXPECT_THAT(sim::Calls("ProgressWindow."),
                ElementsAre("Create()", "put_Minimum(0)", "put_Maximum(3)", "put_Position(0)",
                            "put_Text(Scanning...)", "put_Position(1)", "get_Cancelled()",
                            "put_Position(2)", "get_Cancelled()", "put_Position(3)",
                            "get_Cancelled()", "get_Cancelled()", "put_Text(Receiving data...)",
                            "put_Minimum(0)", "put_Maximum(2)", "put_Step(1)", "put_Position(1)",
                            "StepIt()", "get_Cancelled()", "StepIt()", "Close()"));
    EXPECT_THAT(
        sim::Calls("Spectrum."),
        ElementsAre("put_NumChannels(3)", "put_Data()", "put_Detector(PDA)", "put_LightSource(Sun)",
                    "put_LightPath(2.5)", "put_Latitude(47.5)", "put_Longitude(-11)",
                    "put_Site(Roof)", StartsWith("put_StartTime"), StartsWith("put_EndTime"),
                    "put_AuxReadingA(21.5)", "put_AuxReadingB(-15.25)", "put_NumScans(4)",
                    "put_ExposureTime(5000)", "get_DataMax()", "put_MaxValue(30)"));
    EXPECT_THAT(Recorded(), ElementsAre(10, 30, 20));
    const DATE start = Call(spectrum, &ISpectrum::get_StartTime);
    const DATE end = Call(spectrum, &ISpectrum::get_EndTime);
    EXPECT_TRUE(before <= start && start < end && end <= LocalTimeNow());
}

TEST_F(RecordingTest, AnIntegrationFollowsTheCountUpToItsTarget) {
    box.Expect({{"slev 65536", "OK"},
                {"intg 50 3", ""},
                {"xstx", "Intgr=16384"},
                {"xstx", "Intgr=32767"},
                {"xstx", "Intgr=32768"}});
    ExpectEndAndOnlyBlock({5, 6});
    EXPECT_EQ(AutoScan(65536, 50, 3), 1);
    EXPECT_THAT(sim::Calls("ProgressWindow.put_Maximum"), ElementsAre("(65535)", "(2)"));
    EXPECT_THAT(sim::Calls("ProgressWindow.put_Position"),
                ElementsAre("(0)", "(32767)", "(65533)", "(65535)", "(1)"));
    EXPECT_THAT(Recorded(), ElementsAre(5, 6));
    EXPECT_EQ(ScansAndExposure(), std::pair(4L, 1250.0));

    // A count at rest ends it only from the whole percent that the detector was told; and a target
    // of 0 is reached.
    box.Expect({{"slev 1000", "OK"}, {"intg 12 1", ""}});
    for (const int count : {119, 119, 120, 121, 121}) {
        box.Expect({{"xstx", text::Format("Intgr=%d", count)}});
    }
    ExpectEndAndOnlyBlock({7});
    EXPECT_EQ(AutoScan(1000, 12.5, 1), 1);
    box.Expect({{"slev 1", "OK"}, {"intg 50 1", ""}, {"xstx", "Intgr=0"}});
    ExpectEndAndOnlyBlock({8});
    EXPECT_EQ(AutoScan(1, 50, 1), 1);
}

TEST_F(RecordingTest, WhatTheStatusLacksIsTakenFromTheRequest) {
    box.Expect({{"SNCH 1", "OK"}});
    Call(detector, &IZephScan::put_NumChannels, 1);
    struct Case {
        std::string status;
        int queries;
        std::pair<long, double> timed;
        std::pair<long, double> integrated;
    };
    const Case cases[] = {
        {"OK", 5, {2, 0.25}, {2, 0}},
        {"ActExpT=90;PDZch=0", 5, {2, 90}, {2, 45}},
        {"ActExpT=;ValidSc=3;PDZch=-5", 5, {3, 0.25}, {3, 0}},
        {"ActExpT=90;ValidSc=0", 1, {0, 90}, {0, 0}},
    };
    for (const Case& with : cases) {
        SCOPED_TRACE(with.status);
        ExpectStart(60, 2);
        ExpectStatus(with.status, with.queries);
        ExpectReadoutOfOneChannel();
        EXPECT_EQ(Scan(2, 0.25), 1);
        EXPECT_EQ(ScansAndExposure(), with.timed);

        box.Expect({{"slev 10", "OK"}, {"intg 100 2", ""}, {"xstx", "Intgr=10"}});
        ExpectStatus(with.status, with.queries);
        ExpectReadoutOfOneChannel();
        EXPECT_EQ(AutoScan(10, 100, 2), 1);
        EXPECT_EQ(ScansAndExposure(), with.integrated);
    }
}

// A figure that came damaged is no figure: its status is asked for again, and its level is none.
// A recording that gets only damaged statuses writes nothing.
TEST_F(RecordingTest, ADamagedFigureIsNoAnswer) {
    const char* damaged[] = {
        "ActExpT=6x0;ValidSc=1;PDZch=1",    "ActExpT=60ms;ValidSc=1;PDZch=1",
        "ActExpT=6 0;ValidSc=1;PDZch=1",    "ActExpT=60;ValidSc=1x;PDZch=1",
        "ActExpT=60;ValidSc=--1;PDZch=1",   "ActExpT=60;ValidSc=1.0;PDZch=1",
        "ActExpT=60;ValidSc=1;PDZch=1o",    "ActExpT=60;ValidSc=1;PDZch=99999999999",
        "ActExpT=60;ValidSc=1;PDZch=1\xff",
    };
    for (const char* reply : damaged) {
        SCOPED_TRACE(reply);
        ExpectStart();
        box.Expect(
            {{"XSTX", "Status=Idle"}, {"xstx", reply}, {"xstx", "ActExpT=5000;ValidSc=4;PDZch=1"}});
        ExpectReadoutOfOneChannel();
        EXPECT_EQ(Scan(), 1);
        EXPECT_EQ(ScansAndExposure(), std::pair(4L, 5000.0));
        box.Verify();
    }
    sim::StartJournal();
    ExpectStart();
    ExpectStatus(damaged[0], 5);
    EXPECT_EQ(Scan(), 0);
    ExpectWindowClosedAndSpectrumUntouched();

    const std::pair<const char*, double> levels[] = {{"Mean=101x1.50", 0.0},
                                                     {"Mean=101\xff"
                                                      "1.50",
                                                      0.0},
                                                     {"Mean= 101 ;Mean=x", 101.0}};
    for (const auto& [reply, level] : levels) {
        ExpectSignalLevel(reply);
        EXPECT_EQ(SignalLevel(60), level) << reply;
    }
}

// The status of a box that stays silent tells nothing, and the spectrum gets what was asked for;
// one that did answer, but only with damage, leaves no figure to write.
TEST_F(RecordingTest, AStatusQueryThatHearsNothingGoesOnWithTheRequest) {
    box.Expect({{"SNCH 1", "OK"}});
    Call(detector, &IZephScan::put_NumChannels, 1);
    ExpectStart(60, 2);
    ExpectStatus("", 5);
    ExpectReadoutOfOneChannel();
    EXPECT_EQ(Scan(2, 0.25), 1);
    EXPECT_EQ(ScansAndExposure(), std::pair(2L, 0.25));
    EXPECT_THAT(Recorded(), ElementsAre(7));

    sim::StartJournal();
    ExpectStart(60, 2);
    box.Expect({{"XSTX", "Status=Idle"}});
    for (const char* reply : {"ActExpT=6x0;ValidSc=2", "", "ActExpT=60;ValidSc=2;PDZch=1o",
                              "ActExpT=60;ValidSc=2z", "ActExpT=60ms;ValidSc=2"}) {
        box.Expect({{"xstx", reply}});
    }
    EXPECT_EQ(Scan(2, 0.25), 0);
    ExpectWindowClosedAndSpectrumUntouched();
}

// A count that cannot be read is a poll that heard nothing, and the integration asks again, up to
// the bound of polls in a row that hear nothing.
TEST_F(RecordingTest, AnIntegratorCountThatCannotBeReadIsAskedForAgain) {
    const auto expectCounts = [&](const std::vector<std::string>& replies) {
        box.Expect({{"slev 100", "OK"}, {"intg 50 1", ""}});
        for (const std::string& reply : replies) box.Expect({{"xstx", reply}});
    };
    for (const std::string unreadable :
         {"Intgr=16x84", "Intgr=abc", "Intgr=16 84", "Intgr=16counts", "",
          "Intgr=16\xff"
          "84"}) {
        SCOPED_TRACE(testing::PrintToString(unreadable));
        expectCounts({unreadable, "Intgr=50"});
        ExpectEndAndOnlyBlock({7});
        EXPECT_EQ(AutoScan(100, 50, 1), 1);
        EXPECT_THAT(Recorded(), ElementsAre(7));
        box.Verify();
    }
    const std::vector<std::string> unheard(4, "Intgr=2x5");
    std::vector<std::string> replies = unheard;
    replies.push_back("Intgr=20 counts");
    replies.insert(replies.end(), unheard.begin(), unheard.end());
    replies.push_back("Intgr=50");
    expectCounts(replies);
    ExpectEndAndOnlyBlock({8});
    EXPECT_EQ(AutoScan(100, 50, 1), 1);
    EXPECT_THAT(Recorded(), ElementsAre(8));

    sim::StartJournal();
    expectCounts({"Intgr=20", "Intgr=2x5", "", "Intgr=x", "Intgr=2x5", "Intgr=2x5"});
    EXPECT_EQ(AutoScan(100, 50, 1), 0);
    EXPECT_THAT(sim::Calls("ProgressWindow.put_Position"), ElementsAre("(0)", "(26214)"));
    ExpectWindowClosedAndSpectrumUntouched();
    ExpectBothLocksFree();
}

TEST_F(RecordingTest, UnusableArgumentsSendNothing) {
    for (const double value : {0.0, -1.0, 3e9, HUGE_VAL, std::nan("")}) {
        EXPECT_EQ(Scan(1, value), 0) << value;
        EXPECT_EQ(AutoScan(100, value, 1), 0) << value;
    }
    for (const double value : {3e9, -HUGE_VAL, std::nan("")}) EXPECT_EQ(SignalLevel(value), 0.0);
    EXPECT_EQ(Scan(0, 100), 0);
    EXPECT_EQ(AutoScan(100, 50, 0), 0);
    EXPECT_EQ(AutoScan(0, 50, 1), 0);
    EXPECT_THAT(sim::Calls(), IsEmpty());

    EXPECT_EQ(Call(detector, &IZephScan::Scan, nullptr, 1, 100.0), 0);
    EXPECT_EQ(Call(detector, &IZephScan::AutoScanWithLastParameters), 0);
    long result = 0;
    EXPECT_EQ(detector->Scan(workspace.Get(), 1, 100, &result), E_POINTER);
    EXPECT_EQ(detector->AutoScan(workspace.Get(), 100, 50, 1, &result), E_POINTER);
}

TEST_F(RecordingTest, ADetectorThatDoesNotGoAlongFailsTheRecording) {
    box.Expect({{"sxpo 60", "ok"}, {"sxpo 60", ""}, {"slev 9", "OK?"}});
    EXPECT_EQ(Scan(), 0);
    EXPECT_EQ(Scan(), 0);
    EXPECT_EQ(AutoScan(9, 50, 1), 0);
    EXPECT_THAT(sim::Calls(), IsEmpty());

    box.Expect({{"slev 9", "OK"}, {"intg 50 1", ""}, {"xstx", "OK"}});
    EXPECT_EQ(AutoScan(9, 50, 1), 0);
    ExpectWindowClosedAndSpectrumUntouched();

    box.Expect({{"SNCH 0", "?ARG"}});
    Call(detector, &IZephScan::put_NumChannels, 0);
    for (const std::string channels : {"", "2000000000"}) {
        ExpectStart();
        ExpectStatus("ActExpT=60;ValidSc=1;PDZch=" + channels, 1);
        EXPECT_EQ(Scan(), 0);
        ExpectWindowClosedAndSpectrumUntouched();
    }
    ExpectBothLocksFree();
}

TEST_F(RecordingTest, AStartThatWasMissedDoesNotYieldTheScanBefore) {
    for (const char* echo : {"", "scan 1", "sgan 1\r?CMD\r"}) {
        box.Expect({{"sxpo 60", "OK"}});
        box.ExpectBytes({{"scan 1\r", echo}});
        EXPECT_EQ(Scan(), 0);
        ExpectWindowClosedAndSpectrumUntouched();
    }
    box.Expect({{"slev 9", "OK"}});
    box.ExpectBytes({{"intg 50 1\r", ""}, {"sxpo 60\r", "sxpo 60\rOK\r"}, {"scan 1\r", ""}});
    EXPECT_EQ(AutoScan(9, 50, 1), 0);
    EXPECT_EQ(SignalLevel(60), 0.0);
    ExpectBothLocksFree();
}

TEST_F(RecordingTest, TheLateLineFeedOfAReplyDoesNotSpoilTheNextEcho) {
    box.ExpectBytes({{"sxpo 60\r", "sxpo 60\rOK\r"}, {"scan 1\r", "\nscan 1\r"}});
    ExpectEndAndOnlyBlock({7});
    EXPECT_EQ(Scan(), 1);
}

TEST_F(RecordingTest, ALostReplyDoesNotEndTheWaitForARunningScan) {
    ExpectStart();
    box.Expect({{"XSTX", ""}, {"xstx", "Status=Scan;ActExpT=60;ValidSc=0;PDZch=1"}});
    ExpectEndAndOnlyBlock({7});
    EXPECT_EQ(Scan(), 1);
    EXPECT_EQ(ScansAndExposure(), std::pair(4L, 5000.0));
}

// The level is asked for only once the box has told that the scan is over.
TEST_F(RecordingTest, TheSignalLevelWaitsForAWholeReplyAboutTheScan) {
    const test::Exchange broken{"XSTX\r", "XSTX\rStatus=Scan;Act"};
    ExpectStart();
    box.ExpectBytes({broken, {"XSTX\r", "ExpT=60\rXSTX\rStatus=Scan\r"}});
    box.Expect({{"XSTX", "Status=Scan"}, {"XSTX", "Status=Idle"}, {"XMAX", "Mean=5"}});
    EXPECT_EQ(SignalLevel(60), 5.0);

    ExpectStart();
    box.ExpectBytes(std::vector<test::Exchange>(5, broken));
    EXPECT_EQ(SignalLevel(60), 0.0);
    box.Verify();
    ExpectBothLocksFree();
}

TEST_F(RecordingTest, ACancelEndsEveryWaitWithoutAWordToTheBox) {
    sim::Before("ProgressWindow.get_Cancelled", sim::CancelProgress);
    ExpectStart(2'000'000'000, INT_MAX);
    EXPECT_EQ(Scan(INT_MAX, 2e9), 0);
    ExpectWindowClosedAndSpectrumUntouched();

    ExpectStart();
    box.Expect({{"XSTX", "Status=Scan"}});
    EXPECT_EQ(Scan(), 0);
    ExpectWindowClosedAndSpectrumUntouched();

    box.Expect({{"slev 100", "OK"}, {"intg 50 1", ""}, {"xstx", "Intgr=2000000000"}});
    EXPECT_EQ(AutoScan(100, 50, 1), 0);
    ExpectWindowClosedAndSpectrumUntouched();
    ExpectBothLocksFree();
}

TEST_F(RecordingTest, AFailureOutsideEndsTheRecordingWithItsCode) {
    for (const char* call : {"ProgressWindow.StepIt", "NumberList.Add"}) {
        sim::Fail(call, E_ABORT, {.times = 1});
        ExpectStart();
        ExpectEndAndOnlyBlock({7});
        EXPECT_EQ(test::FailureOf([&] { Scan(); }), E_ABORT) << call;
    }
    EXPECT_THAT(sim::Calls("ProgressWindow.Close"), ElementsAre("()")) << "only the second";
    EXPECT_THAT(sim::Calls("Spectrum."), IsEmpty());
    EXPECT_EQ(sim::LiveObjects("ProgressWindow"), 0);
    ExpectBothLocksFree();

    sim::Fail("AuxReadings.Create");
    detector = com::Create<ZephScan, IZephScan>();
    ExpectStart();
    ExpectEndAndOnlyBlock({7});
    EXPECT_EQ(test::FailureOf([&] { Scan(); }), E_POINTER);
    EXPECT_THAT(Recorded(), ElementsAre(7));
}

TEST_F(RecordingTest, AChangeOfTheGainWaitsForTheRecording) {
    std::jthread rival;
    sim::Before("ProgressWindow.Create", [&] { rival = SetGainOnAnotherThread(9); });
    ExpectStart(750);
    ExpectEndAndOnlyBlock({7});
    box.Expect({{"sgai 9", "OK"}});
    EXPECT_EQ(Scan(1, 750), 1);
}

TEST_F(RecordingTest, TheSignalLevelIsTheNumberAfterItsTag) {
    box.Expect({{"sxpo 60", "?ARG"},
                {"scan 1", ""},
                {"XSTX", "Status=Scan"},
                {"XSTX", "Status=Idle"},
                {"XMAX", "Max=9000;Mean= 1234.5;Min=3"}});
    EXPECT_EQ(SignalLevel(-5), 1234.5);
    ExpectSignalLevel("mean=7");
    EXPECT_EQ(SignalLevel(20.7), 0.0);

    test::WriteSettings("Scan", {{"SignalLevelTag", "Max="}});
    ExpectSignalLevel("Mean=1;Max=9e3");
    EXPECT_EQ(SignalLevel(60), 9000.0);
    EXPECT_THAT(sim::Calls("ProgressWindow."), IsEmpty());
}

}  // namespace
