#include "triax/shared/calibration_fit.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace {

constexpr double kReferenceChannel = 512.0;

constexpr FitFailure kNoDispersion{
    "The calibration assistant needs at least one stepper position with two different reference "
    "peaks!\nOtherwise the calibration assistant cannot determine the dispersion of the "
    "spectrometer."};
constexpr FitFailure kDispersionFitFailed{
    "Polynomial fit of order 2 faild for dispersion calculation!"};
constexpr FitFailure kStepsToWaveFitFailed{
    "Polynomial fit for calibration polynomial 'Steps To Wavelength' faild!"};
constexpr FitFailure kWaveToStepsFitFailed{
    "Polynomial fit for calibration polynomial 'Wavelength To Steps' faild!"};

using Rows = std::vector<Measurement>;
using DispersionByPosition = std::map<double, double>;

// Of two rows alike in position and channel the first gives the dispersion, so a library's sort,
// with its own order of equal rows, would change the calibration that an old sheet gives.
void SortDescending(Rows& rows) {
    for (auto k = rows.begin(); k != rows.end(); ++k) {
        for (auto l = k + 1; l != rows.end(); ++l) {
            if (std::tie(l->position, l->channel) > std::tie(k->position, k->channel)) {
                std::iter_swap(k, l);
            }
        }
    }
}

// From the two peaks that lie furthest apart at each position.
DispersionByPosition MeasureDispersions(const Rows& sorted) {
    DispersionByPosition dispersions;
    for (auto high = sorted.begin(); high != sorted.end();) {
        const auto end = std::find_if(high + 1, sorted.end(), [&](const Measurement& row) {
            return row.position != high->position;
        });
        const auto low = std::ranges::min_element(high, end, {}, &Measurement::channel);
        if (high->channel > low->channel) {
            dispersions[high->position] =
                (high->wavelength - low->wavelength) / (high->channel - low->channel);
        }
        high = end;
    }
    return dispersions;
}

// One position gives a constant, two a line, more a parabola. Each weighs as many rows as it has.
bool FitDispersion(const Rows& rows, const DispersionByPosition& measured, const ZephMath& math,
                   Quadratic& result) {
    if (measured.size() == 1) {
        result[0] = measured.begin()->second;
        return true;
    }
    std::vector<double> positions;
    std::vector<double> dispersions;
    for (const Measurement& row : rows) {
        if (!measured.contains(row.position)) continue;
        positions.push_back(row.position);
        dispersions.push_back(measured.at(row.position));
    }
    const size_t terms = std::min(measured.size(), result.size());
    return math.PolyFit(positions, dispersions, std::span(result).first(terms));
}

}  // namespace

std::variant<GratingPolynomials, FitFailure> FitCalibration(Rows measurements,
                                                            const ZephMath& math) {
    SortDescending(measurements);
    const DispersionByPosition measured = MeasureDispersions(measurements);
    if (measured.empty()) return kNoDispersion;

    GratingPolynomials result;
    if (!FitDispersion(measurements, measured, math, result.Dispersion)) {
        return kDispersionFitFailed;
    }

    std::vector<double> positions;
    std::vector<double> wavelengths;
    for (const Measurement& row : measurements) {
        const double dispersion = measured.contains(row.position)
                                      ? measured.at(row.position)
                                      : EvalPolynomial(result.Dispersion, row.position);
        positions.push_back(row.position);
        wavelengths.push_back((kReferenceChannel - row.channel) * dispersion + row.wavelength);
    }
    if (!math.PolyFit(positions, wavelengths, result.Steps2Wave)) return kStepsToWaveFitFailed;
    if (!math.PolyFit(wavelengths, positions, result.Wave2Steps)) return kWaveToStepsFitFailed;
    return result;
}
