#include <cmath>

#include "clib/com/handle.h"
#include "clib/host_spectrum.h"
#include "sim/indicators.h"
#include "tests/ooi/ooi_fixture.h"

namespace {

using testing::StartsWith;

class ScanTest : public test::OoiFixture {
protected:
    ScanTest() { sim::StartJournal(); }

    static Texts ProgressCalls() { return sim::Calls("ProgressWindow."); }

    // Makes the driver's scan last until the progress window has had this many calls.
    static void ScanLastsFor(size_t calls) {
        sim::Before("OOIDrv32_1.DoScan", [calls] {
            EXPECT_TRUE(test::WaitUntil([&] { return ProgressCalls().size() >= calls; }));
        });
    }

    void ExpectRefused(int numScans, double exposure) const {
        SCOPED_TRACE(testing::Message() << numScans << " x " << exposure);
        sim::StartJournal();
        EXPECT_EQ(Scan(control, numScans, exposure), 0);
        EXPECT_THAT(sim::Calls("OOIDrv32_1.DoScan"), IsEmpty());
        EXPECT_THAT(sim::Calls("Spectrum."), IsEmpty());
    }

    Control control = Create("A");
};

TEST_F(ScanTest, FillsTheSpectrumWithTheEnabledChannelsAndTheCircumstances) {
    test::WriteSettings("DeviceInfo", {{"LightSource", "Sun"}, {"LightPath", "2.5"}});
    test::WriteSettings("Geographics", {{"Latitude", "47"}, {"Longitude", "11"}, {"Site", "Roof"}});
    Call(control, &IOOISpec::SetEnableChannel, 2, VARIANT_TRUE);
    Call(control, &IOOISpec::put_StrobeEnable, VARIANT_TRUE);
    Call(sky, &ISpectrum::put_SelectedIndex, 2);
    sim::StartJournal();

    EXPECT_EQ(Scan(control, 3, 10.7), 1);
    EXPECT_THAT(sim::Calls("Spectrum."),
                ElementsAre("BeginUpdate()", "put_NumChannels(2)", "get_Series()",
                            "get_SelectedIndex()", "get_IndexBound()", "put_SelectedIndex(0)",
                            "put_NumScans(3)", "put_ExposureTime(10.7)", "put_Detector(PDA)",
                            "put_LightSource(Sun)", "put_LightPath(2.5)", "put_Latitude(47)",
                            "put_Longitude(11)", "put_Site(Roof)", StartsWith("put_StartTime"),
                            StartsWith("put_EndTime"), "put_MaxValue(304.5)", "EndUpdate()"));
    EXPECT_THAT(TakeDriverCalls(),
                ElementsAre("1.GetNumberOfPixels()", "1.StrobeEnable(1)", "1.GetSerial()",
                            "1.SetSerial(A)", "1.DoScan(10, 3, 1010)"));
    EXPECT_THAT(Recorded(), ElementsAre(ElementsAre(301.5, 304.5), ElementsAre(241.5, 244.5)));

    Call(sky, &ISpectrum::put_SelectedIndex, 1);
    EXPECT_EQ(Scan(control), 1);
    EXPECT_EQ(Recorded().size(), 2u);
    EXPECT_EQ(Call(sky, &ISpectrum::get_SelectedIndex), 1);
}

TEST_F(ScanTest, TheTimesEncloseTheScan) {
    const DATE before = LocalTimeNow();
    DATE entered = 0.0;
    sim::Before("OOIDrv32_1.DoScan", [&] {
        entered = LocalTimeNow();
        test::WaitUntil([&] { return LocalTimeNow() != entered; });
    });
    EXPECT_EQ(Scan(control), 1);
    EXPECT_GE(Call(sky, &ISpectrum::get_StartTime), before);
    EXPECT_LE(Call(sky, &ISpectrum::get_StartTime), entered);
    EXPECT_GT(Call(sky, &ISpectrum::get_EndTime), entered);
}

TEST_F(ScanTest, TheMaximumCoversTheEnabledChannelsOnly) {
    Call(control, &IOOISpec::SetEnableChannel, 0, VARIANT_FALSE);
    ExpectRefused(1, 10.0);

    // The disabled channels stay 0, which is above all of these samples.
    sim::AttachSpectrometers({Ramp("A", -3000.0F, 2048)});
    Call(control, &IOOISpec::SetEnableChannel, 3, VARIANT_TRUE);
    EXPECT_EQ(Scan(control), 1);
    ASSERT_THAT(Recorded(), ElementsAre(testing::SizeIs(2048)));
    EXPECT_EQ(Recorded()[0].front(), -3030.0);
    EXPECT_EQ(Call(sky, &ISpectrum::get_MaxValue), -983.0);

    sim::AttachSpectrometers({Ramp("A", 5.0F, 0)});
    EXPECT_EQ(Scan(control), 1);
    EXPECT_THAT(Recorded(), ElementsAre(IsEmpty()));
    EXPECT_EQ(Call(sky, &ISpectrum::get_MaxValue), 0.0);
}

TEST_F(ScanTest, WhatTheRecordCannotHoldIsRefused) {
    for (const double exposure : {-0.5, 65535.5, 70000.0, 1e300, std::nan("")}) {
        ExpectRefused(1, exposure);
    }
    for (const int numScans : {-1, 0, 65536}) ExpectRefused(numScans, 10.0);

    EXPECT_EQ(Scan(control, 1, 0.0), 1);
    EXPECT_EQ(Scan(control, 65535, 65535.0), 1);
    EXPECT_THAT(sim::Calls("OOIDrv32_1.DoScan"),
                ElementsAre("(0, 1, 1000)", "(65535, 65535, 1000)"));
    EXPECT_EQ(Recorded().at(0).at(0), 100.5 * 65535);
    EXPECT_TRUE(test::WaitUntil([] { return sim::Calls("ProgressWindow.Close").size() == 2; }));
    EXPECT_THAT(sim::Calls("ProgressWindow.put_Maximum"), ElementsAre("(0)", "(2147483647)"));

    for (const short pixelCount : {short{-1}, short{2049}}) {
        sim::AttachSpectrometers({Ramp("A", 0, pixelCount)});
        ExpectRefused(1, 10.0);
    }
}

TEST_F(ScanTest, TheStrobeReachesTheCopyThatScans) {
    Call(control, &IOOISpec::put_StrobeEnable, VARIANT_TRUE);
    const Control newcomer = Create();
    sim::StartJournal();
    EXPECT_EQ(Scan(newcomer), 1);
    EXPECT_THAT(sim::Calls("OOIDrv32_1."),
                ElementsAre("SetSerial(A)", "StrobeEnable(0)", "DoScan(10, 1, 1000)"));
}

TEST_F(ScanTest, AFailureOfTheHostIsRaised) {
    const auto scanInto = [&](IDispatch* target) {
        return test::FailureOf([&] { Call(control, &IOOISpec::Scan, target, 1, 10.0); });
    };
    EXPECT_EQ(scanInto(nullptr), E_POINTER);
    EXPECT_EQ(scanInto(workspace.Get()), E_POINTER);
    EXPECT_THAT(TakeDriverCalls(), IsEmpty());

    sim::Fail("SeriesList.Add", E_ACCESSDENIED);
    EXPECT_EQ(scanInto(sky.Get()), E_ACCESSDENIED);
    EXPECT_EQ(sim::Calls("Spectrum.").back(), "EndUpdate()");
    EXPECT_EQ(sim::LiveObjects("NumberList"), 0);
}

TEST_F(ScanTest, TheReadoutsGoIntoTheActiveSpectrum) {
    Call(control, &IOOISpec::ScanWithLastParameters);
    test::WriteSettings("SCAN", {{"ExpTime", "20.5"}, {"NumScans", "4"}});
    Call(control, &IOOISpec::ScanWithLastParameters);
    EXPECT_EQ(Call(sky, &ISpectrum::get_ExposureTime), 20.5);
    Call(control, &IOOISpec::DummyReadout);
    EXPECT_EQ(Call(control, &IOOISpec::ScanSignalLevel, 30.0), 101.0);
    EXPECT_EQ(Call(control, &IOOISpec::ScanSignalLevel, 70000.0), -1.0);

    Call(workspace, &ISpectraWorkspace::put_ActiveSpectrum, nullptr);
    Call(control, &IOOISpec::ScanWithLastParameters);
    EXPECT_EQ(Call(control, &IOOISpec::ScanSignalLevel, 30.0), -1.0);
    EXPECT_THAT(sim::Calls("OOIDrv32_1.DoScan"),
                ElementsAre("(1000, 1, 1000)", "(20, 4, 1000)", "(50, 1, 1000)", "(30, 1, 1000)"));
}

TEST_F(ScanTest, TheProgressBarStartsAgainWhenTheScanTakesLonger) {
    const Texts expected{"Create()",
                         "put_Text(Scanning...)",
                         "put_Maximum(200)",
                         "put_Minimum(0)",
                         "put_Position(0)",
                         "get_Cancelled()",
                         "put_Position(100)",
                         "get_Cancelled()",
                         "put_Position(200)",
                         "get_Cancelled()",
                         "put_Text(Waiting for aquisition finish...)",
                         "put_Position(0)"};
    ScanLastsFor(expected.size());
    EXPECT_EQ(Scan(control, 2, 100.9), 1);
    EXPECT_TRUE(test::WaitUntil([] { return sim::LiveObjects("ProgressWindow") == 0; }));
    Texts calls = ProgressCalls();
    EXPECT_EQ(calls.back(), "Close()");
    calls.resize(expected.size());
    EXPECT_EQ(calls, expected);
}

TEST_F(ScanTest, ACancelledOrBrokenProgressWindowDoesNotStopTheScan) {
    sim::Before("ProgressWindow.put_Position", sim::CancelProgress);
    ScanLastsFor(7);
    EXPECT_EQ(Scan(control), 1);
    EXPECT_EQ(ProgressCalls().at(6), "Close()");

    sim::Fail("ProgressWindow.Create");
    EXPECT_EQ(Scan(control, 2), 1);
    EXPECT_THAT(Recorded(), ElementsAre(ElementsAre(201.0, 203.0)));
}

TEST_F(ScanTest, TheProgressThreadIsServedWhileItIsWaitedFor) {
    const com::OwnedWindow host(
        CreateWindowExA(0, "STATIC", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
    sim::Before("ProgressWindow.Close", [&] { SendMessageA(host.get(), WM_NULL, 0, 0); });
    int windowsInSecondScan = -1;
    sim::Before("OOIDrv32_1.GetNumberOfPixels",
                [&] { windowsInSecondScan = sim::LiveObjects("ProgressWindow"); }, {.after = 1});
    EXPECT_EQ(Scan(control), 1);
    EXPECT_EQ(Scan(control), 1);
    control.Reset();
    EXPECT_EQ(windowsInSecondScan, 0);
    EXPECT_EQ(sim::Calls("ProgressWindow.Close").size(), 2u);
}

}  // namespace
