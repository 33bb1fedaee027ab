// Wavelength, dispersion and the scans of the Triax control.
#include <cmath>

#include "tests/support/broken_class.h"
#include "tests/triax/triax_fixture.h"

namespace {

using WavelengthTest = test::TriaxFixture;

TEST_F(WavelengthTest, ReadingsFollowThePolynomialsOfTheGratingInTheBeam) {
    test::WriteSettings("Triax", {{"Steps2WaveGrating1Coeff0", "999"},
                                  {"Steps2WaveGrating2Coeff0", "1"},
                                  {"Steps2WaveGrating2Coeff1", "2"},
                                  {"Steps2WaveGrating2Coeff2", "3"},
                                  {"Steps2WaveGrating2Coeff3", "4"},
                                  {"DispersionGrating2Coeff0", "5"},
                                  {"DispersionGrating2Coeff1", "6"},
                                  {"DispersionGrating2Coeff2", "7"}});
    KeepPosition(2, 10);
    const auto triax = NewTriax();
    const auto readings = [&] {
        return std::pair(Call(triax, &IZephTriax::get_Wavelength),
                         Call(triax, &IZephTriax::get_Dispersion));
    };
    EXPECT_EQ(readings(), std::pair(-1.0, -1.0));
    Call(triax, &IZephTriax::put_Wavelength, 500.0);
    EXPECT_EQ(TakeMotion(), "");

    Call(triax, &IZephTriax::Init);
    EXPECT_EQ(readings(), std::pair(4321.0, 765.0));
    sim::SetMotor(1, {.position = 10, .positionKnown = false});
    EXPECT_EQ(readings(), std::pair(-1.0, -1.0));
}

TEST_F(WavelengthTest, SettingMovesToTheRoundedTargetOrNotAtAll) {
    test::WriteSettings("Triax", {{"Wave2StepsGrating3Coeff1", "1"}, {"Hysterese", "801"}});
    KeepPosition(3);
    const auto triax = NewTriax();
    Call(triax, &IZephTriax::Init);

    // The '?' is the look at whether the server knows the position.
    const struct {
        double wavelength;
        const char* motion;
        bool ready;
        bool positionKnown = true;
    } cases[] = {
        {1234.5, "off ? ~+1135 ", true},
        {1234.4, "off ? ~+1134 ", true},
        {-3.7, "off ? ~-103 ", true},
        {100.2, "off ? ", true},
        {3e9, "off ? ", false},
        {-2147483600.0, "off ? ", false},  // the target fits 32 bits, the way there does not
        {HUGE_VAL, "off ? ", false},
        {NAN, "off ? ", false},
        {500.0, "off ? ", false, false},
    };
    for (const auto& [wavelength, motion, ready, positionKnown] : cases) {
        sim::SetMotor(1, {.position = 100, .positionKnown = positionKnown});
        Call(triax, &IZephTriax::put_Wavelength, wavelength);
        EXPECT_EQ(TakeMotion(), motion) << wavelength;
        EXPECT_EQ(StatusTexts().back() == "(Ready)", ready) << wavelength;
    }
    EXPECT_EQ(BacklashMoves().front(), "(1, 1135, 200)");

    sim::Refuse("StepperServer.MoveWithBacklash");
    Call(triax, &IZephTriax::put_Wavelength, 500.0);
    EXPECT_EQ(StatusTexts().back(), "(Setting wavelength 500.000000...)");
}

TEST_F(WavelengthTest, ScansReachTheDetector) {
    const auto triax = NewTriax();
    Call(triax, &IZephTriax::ScanWithLastParameters);
    EXPECT_THAT(TakeDetectorCalls(), ElementsAre("scan nothing 1x1000"));

    const auto spectrum = test::ActivateSpectrum();
    EXPECT_EQ(Call(triax, &IZephTriax::Scan, spectrum, 3, 59.9), 0);
    EXPECT_EQ(Call(triax, &IZephTriax::Scan, spectrum, 3, 60.0), 1);
    EXPECT_EQ(Call(triax, &IZephTriax::Scan, nullptr, 1, 70.0), 0);
    EXPECT_EQ(Call(triax, &IZephTriax::ScanSignalLevel, 5.0), test::NotingDetector::kLevel);
    Call(triax, &IZephTriax::DummyReadout);
    EXPECT_THAT(TakeDetectorCalls(),
                ElementsAre("scan Lamp 3x60", "scan nothing 1x70", "level 5", "level 50"));

    test::WriteSettings("SCAN", {{"ExpTime", "52.5"}, {"NumScans", "4"}, {"MaxOverrange", "9"}});
    Call(triax, &IZephTriax::ScanWithLastParameters);
    EXPECT_THAT(TakeDetectorCalls(), ElementsAre("overrange 9", "scan Lamp 4x52.5"));
}

using MissingServerTest = test::Fixture;

TEST_F(MissingServerTest, TheDriveStandsStillUntilBothServersAreThere) {
    sim::SetMotor(1, {.checkValueA = 7, .checkValueB = 7});
    test::WriteSettings("Triax", {{"LastGrating", "2"}});
    const auto triax = com::Create<ZephTriax, IZephTriax>();
    for (const CLSID& missing : {__uuidof(StepperServer), __uuidof(ZephPort)}) {
        const test::BrokenClass broken(missing);
        sim::StartJournal();
        EXPECT_EQ(Call(triax, &IZephTriax::Init), 0);
        Call(triax, &IZephTriax::put_Grating, 3);
        EXPECT_EQ(Call(triax, &IZephTriax::get_Grating), -1);
        EXPECT_EQ(Call(triax, &IZephTriax::get_Wavelength), -1.0);
        EXPECT_THAT(sim::Calls("StepperServer.Move"), IsEmpty());
    }
    EXPECT_EQ(Call(triax, &IZephTriax::Init), 1);

    const test::BrokenClass detector(__uuidof(ZephScan));
    EXPECT_EQ(triax->DummyReadout(), REGDB_E_CLASSNOTREG);
}

}  // namespace
