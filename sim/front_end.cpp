#include "sim/front_end.h"

#include <cmath>

#include "sim/classes.h"
#include "sim/spectrum.h"
#include "sim/steppers.h"

namespace sim {
namespace {

constexpr long kChannels = 1024;
constexpr double kPeakCountsPerMs = 300.0;

// Three steps toward the source bring a fifth more light, wherever they start.
constexpr double kFalloffSteps = 16.0;

std::function<double(double exposureTime)> replacedLevel;

double StepsOff(long motor, long brightest) {
    return std::abs(static_cast<double>(GetMotor(motor).position) - brightest);
}

double SignalLevel(double exposureTime) {
    if (replacedLevel) return replacedLevel(exposureTime);
    const double stepsOff =
        StepsOff(kAzimuthMotor, kBrightestAzimuth) + StepsOff(kElevationMotor, kBrightestElevation);
    return kPeakCountsPerMs * exposureTime * std::exp(-stepsOff / kFalloffSteps);
}

// The source is white: every channel holds the signal level.
bool Record(ISpectrum* spectrum, long numScans, double exposureTime) {
    if (spectrum == nullptr) return false;
    SpectrumRecord& record = *RecordOf(spectrum);
    record.series = {Values(kChannels, SignalLevel(exposureTime))};
    record.selectedIndex = 0;
    record.numChannels = kChannels;
    record.numScans = numScans;
    record.exposureTime = exposureTime;
    return true;
}

class CDetectorFrontEnd : public StandIn<IDetectorFrontEnd> {
public:
    CDetectorFrontEnd() : StandIn("DetectorFrontEnd") {}

    STDMETHODIMP Init(VARIANT_BOOL* ready) override {
        return Answer("Init", ready, [] { return VARIANT_TRUE; });
    }
    STDMETHODIMP Scan(ISpectrum* spectrum, long numScans, double exposureTime,
                      VARIANT_BOOL* ok) override {
        const auto scan = [&] { return AsVariantBool(Record(spectrum, numScans, exposureTime)); };
        return Answer("Scan", ok, scan, numScans, exposureTime);
    }
    STDMETHODIMP ScanSignalLevel(double exposureTime, double* level) override {
        const auto measure = [&] { return SignalLevel(exposureTime); };
        return Answer("ScanSignalLevel", level, measure, exposureTime);
    }
    STDMETHODIMP DummyReadout(long* result) override {
        return Answer("DummyReadout", result, [] { return 1L; });
    }
};

}  // namespace

void SetSignalLevel(std::function<double(double exposureTime)> level) {
    const std::lock_guard lock(StateMutex());
    replacedLevel = std::move(level);
}

com::ClassEntry DetectorFrontEndClass() {
    return StandInRow<CDetectorFrontEnd, DetectorFrontEnd>("DetectorFrontEnd");
}

}  // namespace sim
