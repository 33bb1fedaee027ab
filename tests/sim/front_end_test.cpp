#include "sim/front_end.h"

#include "idl/Outside.h"
#include "sim/steppers.h"
#include "tests/support/fixture.h"

namespace {

TEST(DetectorFrontEnd, IsBrightestAtTheSourceUnlessTheLevelIsReplaced) {
    const auto frontEnd = com::Create<DetectorFrontEnd, IDetectorFrontEnd>();
    const auto levelAt = [&](long azimuth, long elevation) {
        sim::SetMotor(sim::kAzimuthMotor, {.position = azimuth});
        sim::SetMotor(sim::kElevationMotor, {.position = elevation});
        return Call(frontEnd, &IDetectorFrontEnd::ScanSignalLevel, 100.0);
    };
    // Enough light, and enough of a slope, for an optimiser with its default settings.
    EXPECT_GT(levelAt(0, 0), 1000.0);
    EXPECT_GT(levelAt(3, 0), 1.1 * levelAt(0, 0));
    for (const long step : {-5, 5}) {
        const double peak = levelAt(sim::kBrightestAzimuth, sim::kBrightestElevation);
        EXPECT_GT(peak, 1.1 * levelAt(sim::kBrightestAzimuth + step, sim::kBrightestElevation));
        EXPECT_GT(peak, 1.1 * levelAt(sim::kBrightestAzimuth, sim::kBrightestElevation + step));
    }

    sim::SetSignalLevel([](double exposureTime) { return exposureTime + 1; });
    EXPECT_EQ(levelAt(0, 0), 101.0);
}

}  // namespace
