// The Triax with the real port, link and detector readout, on the simulated station.
#include <algorithm>

#include "idl/KorvexTriax.h"
#include "sim/station.h"
#include "tests/triax/drive_fixture.h"

namespace {

class StationTest : public test::Fixture {
protected:
    sim::SimulatedStation station;
    com::Ptr<IZephTriax> triax = com::Create<ZephTriax, IZephTriax>();
};

TEST_F(StationTest, FromAColdStartEveryGratingPutsTheChosenLineOnTheReferenceChannel) {
    ASSERT_EQ(Call(triax, &IZephTriax::Init), 1);
    EXPECT_EQ(station.turret.Grating(), 1);

    const auto spectrum = test::ActivateSpectrum();
    for (const int grating : {3, 2, 1}) {
        Call(triax, &IZephTriax::put_Grating, grating);
        EXPECT_EQ(station.turret.Grating(), grating);
        EXPECT_EQ(sim::GetMotor(sim::Turret::kMotor).position, sim::Turret::kReference + 4000);

        Call(triax, &IZephTriax::put_Wavelength, 546.07);
        ASSERT_EQ(Call(triax, &IZephTriax::Scan, spectrum, 1, 100.0), 1);
        const std::vector<double> channels = sim::SeriesOf("Lamp").at(0);
        EXPECT_EQ(std::ranges::max_element(channels) - channels.begin(), 512) << grating;
    }
}

TEST_F(StationTest, EachFaultOfTheSensorHasItsMessageAndFailsInit) {
    using enum sim::Turret::Sensor;
    const std::pair<sim::Turret::Sensor, const char*> faults[] = {
        {kStuck,
         "Reference position not found!\nMaximum number of search iterations reached (32)!\n"
         "Seems like the reference position sensor doesn't react anymore."},
        {kMissing, "No grating found!"},
        {kNoReference,
         "Search for valid reference position faild!\n"
         "Seems like the reference position sensor is unstable."},
    };
    for (const auto& [sensor, message] : faults) {
        station.turret.SetSensor(sensor);
        user.Expect({message, "Triax", test::kError});
        EXPECT_EQ(Call(triax, &IZephTriax::Init), 0);
    }
    station.turret.SetSensor(kSound);
    EXPECT_EQ(Call(triax, &IZephTriax::Init), 1);
    EXPECT_EQ(station.turret.Grating(), 1);
}

}  // namespace
