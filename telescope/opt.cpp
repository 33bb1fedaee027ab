#include "telescope/opt.h"

#include <cmath>
#include <map>
#include <utility>

#include "clib/text.h"

namespace {

// Slightly less than a full turn; the points that stations have always tested depend on it.
constexpr double kFullCircle = 6.283053;

// Ends a direction in which the level never falls, as on a flat signal with a threshold of 0.
constexpr int kMaxClimbSteps = 1000;

constexpr long long kReadoutTime = 50;  // ms

struct Point {
    double x;
    double y;
};

// Circles and slices count from 0, and slice 0 lies on the +Y side.
Point TestPoint(const RadialPattern& pattern, Point centre, int circle, int slice) {
    const double radius = (circle + 1.0) * pattern.radiusStep;
    const double angle = slice * kFullCircle / pattern.slices;
    return {centre.x + radius * std::sin(angle), centre.y + radius * std::cos(angle)};
}

double ReferenceFor(double level) {
    return level * (1.0 + OptimizeSettings.threshold.Get());
}

bool IsBrightEnough(double reference) {
    return reference >= OptimizeSettings.minLevel.Get();
}

}  // namespace

bool COpt::SearchLight() {
    std::optional<double> reference = BeginRun();
    if (!reference) return false;
    ShowStatus("Searching for light...");

    const RadialPattern pattern = OptimizeSettings.radial;
    const Point start{static_cast<double>(steppers_.Position(pattern.xMotor)),
                      static_cast<double>(steppers_.Position(pattern.yMotor))};
    std::optional<Point> best;
    for (int circle = 0; circle < pattern.circles; ++circle) {
        for (int slice = 0; slice < pattern.slices; ++slice) {
            const Point point = TestPoint(pattern, start, circle, slice);
            if (!steppers_.MoveTo(pattern.xMotor, point.x)) return false;
            if (!steppers_.MoveTo(pattern.yMotor, point.y)) return false;
            ShowStatus("Testing new position...");
            if (MeasuresBetter(*reference)) best = point;
        }
    }

    const bool found = best && IsBrightEnough(*reference);
    const Point end = found ? *best : start;
    const bool xArrived = steppers_.MoveTo(pattern.xMotor, end.x);
    const bool yArrived = steppers_.MoveTo(pattern.yMotor, end.y);
    // After a success the caller may store where the telescope stands.
    return found && xArrived && yArrived;
}

bool COpt::Optimize() {
    std::optional<double> reference = BeginRun();
    if (!reference) return false;
    // A copy: while a motor moves the host may run, and another optimiser may load the settings.
    const std::vector<ClimbStepper> climb = OptimizeSettings.climb;
    if (climb.empty()) return SearchLight();

    std::map<long, int> origins;  // of a motor that is listed twice, the first start
    for (const ClimbStepper& stepper : climb) {
        const int start = steppers_.Position(stepper.motor);
        origins.try_emplace(stepper.motor, start);
        if (!Climb(stepper, start, *reference)) return false;
    }

    if (IsBrightEnough(*reference)) {
        ShowStatus("Local optimum position reached.");
        return true;
    }
    for (const ClimbStepper& stepper : climb) {
        if (!steppers_.MoveTo(stepper.motor, origins.at(stepper.motor))) return false;
    }
    ShowStatus("Not enough intensity detected.\nMoved back to start position");
    return false;
}

bool COpt::CreateDevices() {
    frontEnd_ = com::TryCreate<DetectorFrontEnd, IDetectorFrontEnd>();
    if (!frontEnd_ || !steppers_.Connect()) return false;
    if (!std::exchange(OptimizeSettingsLoaded, true)) LoadConfig();
    return true;
}

double COpt::Measure() const {
    const int exposureTime = OptimizeSettings.exposureTime.Get();
    ShowStatus(
        text::Format("time:%lld|Scanning for signal average...", exposureTime + kReadoutTime));
    return com::Call(frontEnd_, &IDetectorFrontEnd::ScanSignalLevel, exposureTime);
}

std::optional<double> COpt::BeginRun() {
    LoadConfig();
    const double reference = ReferenceFor(Measure());
    return reference > 0.0 ? std::optional(reference) : std::nullopt;
}

bool COpt::MeasuresBetter(double& reference) const {
    const double level = Measure();
    const bool better = level >= reference;
    if (better) reference = ReferenceFor(level);
    return better;
}

bool COpt::Climb(const ClimbStepper& stepper, int start, double& reference) const {
    double best = start;
    for (const double direction : {1.0, -1.0}) {
        for (int step = 1; step <= kMaxClimbSteps; ++step) {
            const double position = start + direction * step * stepper.stepWidth;
            if (!steppers_.MoveTo(stepper.motor, position)) return false;
            if (!MeasuresBetter(reference)) break;
            best = position;
        }
    }
    return steppers_.MoveTo(stepper.motor, best);
}
