#include <cmath>

#include "sim/indicators.h"
#include "tests/support/intercept.h"
#include "tests/tools/tools_fixture.h"

namespace {

constexpr UINT_PTR kReadingTimer = 1;

class LevelMeterTest : public ToolsFixture {
protected:
    test::Window Open() const {
        Call(tools, &IZephTools::ShowLevelMeter);
        return test::Window("Level Meter");
    }

    // The share of the bar that is painted dark blue.
    static double Level(const test::Window& meter) {
        constexpr int kMargins = 10;
        const int width = test::Window(meter[IDC_LEVEL_BAR].Window()).Width();
        const com::Owner<HBITMAP, DeleteObject> picture(CreateBitmap(width, 20, 1, 32, nullptr));
        const com::Owner<HDC, DeleteDC> device(CreateCompatibleDC(nullptr));
        SelectObject(device.get(), picture.get());
        meter[IDC_LEVEL_BAR].Send(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(device.get()));
        double filled = 0;
        for (int x = 0; x < width; ++x) filled += GetPixel(device.get(), x, 10) == RGB(0, 0, 128);
        return filled / (width - kMargins);
    }

    static void ExpectStopped(const test::Window& meter) {
        EXPECT_EQ(meter[IDC_START_STOP].Text(), "Start Scanning");
        EXPECT_TRUE(meter[IDC_OPTIMIZE_SIGNAL].IsEnabled());
        EXPECT_EQ(Level(meter), 0.0);
        EXPECT_FALSE(KillTimer(meter.Handle(), kReadingTimer));
    }
};

TEST_F(LevelMeterTest, ShowsEachReadingAndSkipsAFailedOne) {
    const test::Window meter = Open();
    sim::SetReadings({.intensity = 4096});
    meter.Click(IDC_START_STOP);
    EXPECT_TRUE(test::WaitUntil([&] { return Level(meter) == 1.0; }));
    EXPECT_EQ(meter[IDC_START_STOP].Text(), "Stop Scanning");
    EXPECT_FALSE(meter[IDC_OPTIMIZE_SIGNAL].IsEnabled());

    const std::pair<double, double> cases[] = {
        {-3.5, 0.0}, {5000, 1.0}, {NAN, 0.0}, {1e300, 1.0}, {2047.9, 0.5}};
    for (const auto& [intensity, level] : cases) {
        sim::SetReadings({.intensity = intensity});
        meter.Tick(kReadingTimer);
        EXPECT_NEAR(Level(meter), level, 0.01) << intensity;
    }

    sim::SetReadings({.intensity = 4096});
    sim::Fail("AuxReadings.get_Intensity", E_FAIL, {.times = 1});
    meter.Tick(kReadingTimer);
    EXPECT_NEAR(Level(meter), 0.5, 0.01);
    EXPECT_TRUE(test::WaitUntil([&] { return Level(meter) == 1.0; }));
}

TEST_F(LevelMeterTest, StopsByItsButtonByAnyActivationChangeAndByClosing) {
    const test::Window meter = Open();
    const std::function<void()> stops[] = {
        [&] { meter.Click(IDC_START_STOP); },
        [&] { meter.Activate(false); },
        [&] { meter.Activate(true); },
        [&] { meter.Close(); },
    };
    for (const auto& stop : stops) {
        SCOPED_TRACE(&stop - stops);
        meter.Click(IDC_START_STOP);
        meter.Tick(kReadingTimer);
        EXPECT_GT(Level(meter), 0.0);
        stop();
        ExpectStopped(meter);
    }
    EXPECT_FALSE(meter.IsVisible());
    EXPECT_EQ(Open().Handle(), meter.Handle());
    EXPECT_TRUE(meter.IsVisible());
}

UINT_PTR WINAPI RefuseTimer(HWND, UINT_PTR, UINT period, TIMERPROC) {
    EXPECT_EQ(period, 500u);
    return 0;
}

TEST_F(LevelMeterTest, DoesNotStartWithoutReadingsOrWithoutATimer) {
    sim::Fail("AuxReadings.Create", E_FAIL, {.times = 1});
    Open().Click(IDC_START_STOP);
    ExpectStopped(Open());

    tools.Reset();
    tools = com::Create<ZephTools, IZephTools>();
    const test::Intercept seam("KorvexTools.dll", "SetTimer", RefuseTimer);
    Open().Click(IDC_START_STOP);
    ExpectStopped(Open());
}

TEST_F(LevelMeterTest, ComesBackAfterItsOwnerIsGoneAndGoesWithTheLastObject) {
    com::OwnedWindow host = MakeHostWindow();
    const test::Window first = Open();
    first.Click(IDC_LOG);
    first.Click(IDC_START_STOP);
    host.reset();
    EXPECT_FALSE(first.Exists());

    const test::Window meter = Open();
    ExpectStopped(meter);
    EXPECT_TRUE(meter[IDC_LOG].IsChecked());
    EXPECT_EQ(sim::LiveObjects("AuxReadings"), 1);

    tools = com::Create<ZephTools, IZephTools>();
    meter.Click(IDC_START_STOP);
    EXPECT_TRUE(test::WaitUntil([&] { return Level(meter) > 0.0; }));
    tools.Reset();
    EXPECT_FALSE(meter.Exists());
    EXPECT_EQ(sim::LiveObjects("AuxReadings"), 0);
}

}  // namespace
