// The data sheet's grammar and the arithmetic of the fit, without a window.
#include <sstream>

#include "tests/support/fixture.h"
#include "triax/shared/calibration_fit.h"
#include "triax/shared/data_sheet.h"

namespace {

using testing::DoubleNear;
using testing::Pointwise;

TEST(DataSheetTest, EveryDelimiterEndsAFieldAndOnlyLinesWithNumbersMakeRows) {
    const std::string header = "Position[Steps];Channel;Wavelength[nm];\r\n";
    const std::pair<std::string, const char*> cases[] = {
        {header + "12000;512;404.66;\r\n13000;300;435.83;",
         "12000.00 512.00 404.66 13000.00 300.00 435.83 "},
        {"12000 512\t404,656;more;9\r\n", "12000.00 512.00 404.66 "},
        {"12000; 512; 404.66", "12000.00 0.00 512.00 "},
        {"7\r\n", "7.00 0.00 0.00 "},
        {header, ""},
        {"0;0;0\n\n-5;2;3\n \t\r\n;;;\n" + header + "0;0;0\n\n", "-5.00 2.00 3.00 0.00 0.00 0.00 "},
    };
    for (const auto& [content, expected] : cases) {
        std::istringstream sheet(content);
        std::string cells;
        for (const MeasurementTexts& row : ParseDataSheet(sheet)) {
            for (const std::string& cell : row) cells += cell + " ";
        }
        EXPECT_EQ(cells, expected) << content;
    }
}

// Adds lone peaks until there are enough positions for a cubic.
GratingPolynomials Fit(std::vector<Measurement> rows) {
    rows.insert(rows.end(), {{14000, 512, 500}, {16000, 512, 600}, {18000, 312, 700}});
    sim::StartJournal();
    return std::get<GratingPolynomials>(FitCalibration(rows, ZephMath()));
}

TEST(FitTest, OnePositionGivesAConstantDispersionThatCarriesEveryPeakToChannel512) {
    const auto fit = Fit({{12000, 400, 404.656}, {12000, 600, 435.833}});
    EXPECT_THAT(sim::Calls("ZephMath.PolyFit"), ElementsAre("(5, 3)", "(5, 3)"));
    EXPECT_THAT(fit.Dispersion, Pointwise(DoubleNear(1e-12), {0.155885, 0.0, 0.0}));
    EXPECT_NEAR(EvalPolynomial(fit.Steps2Wave, 12000), 422.11512, 1e-8);
    EXPECT_NEAR(EvalPolynomial(fit.Steps2Wave, 18000), 731.177, 1e-8);
    EXPECT_NEAR(EvalPolynomial(fit.Wave2Steps, 731.177), 18000, 1e-6);
}

TEST(FitTest, TwoPositionsGiveALineFromTheirOutermostPeaks) {
    const auto fit = Fit({{1000, 500, 999},
                          {2000, 100, 300},
                          {1000, 900, 280},
                          {2000, 600, 400},
                          {1000, 100, 200},
                          {3000, 50, 1},  // one channel twice tells nothing
                          {3000, 50, 2}});
    EXPECT_THAT(sim::Calls("ZephMath.PolyFit"), ElementsAre("(5, 1)", "(10, 3)", "(10, 3)"));
    EXPECT_THAT(fit.Dispersion, Pointwise(DoubleNear(1e-12), {0.0, 1e-4, 0.0}));
}

TEST(FitTest, OfTwoPeaksInOneChannelTheOneThatTheExchangesLeaveFirstCounts) {
    // The first exchange moves the first row behind the second.
    const auto fit = Fit({{20000, 100, 810}, {20000, 100, 820}, {20000, 200, 840}});
    EXPECT_NEAR(fit.Dispersion[0], 0.2, 1e-12);
}

TEST(FitTest, ACubicNeedsFourDistinctPositions) {
    const auto fit = FitCalibration(
        {{1000, 400, 410}, {1000, 600, 430}, {2000, 512, 450}, {3000, 512, 500}}, ZephMath());
    EXPECT_THAT(std::get<FitFailure>(fit).message, HasSubstr("'Steps To Wavelength'"));
}

}  // namespace
