#include "telescope/optimize_settings.h"

#include <algorithm>

using namespace optimize_keys;

namespace {

constexpr int kMaxClimbSteppers = 16;

RadialPattern ReadRadialPattern(CIniHelper& settings, const Steppers& steppers) {
    return {.xMotor = steppers.MotorNumber(Read(settings, kXStepper)),
            .yMotor = steppers.MotorNumber(Read(settings, kYStepper)),
            .radiusStep = Read(settings, kRadiusStep),
            .slices = Read(settings, kSlices),
            .circles = Read(settings, kCircles)};
}

// The list ends before the first unknown name.
std::vector<ClimbStepper> ReadClimb(CIniHelper& settings, const Steppers& steppers) {
    const int count = std::min(Read(settings, kStepperCount), kMaxClimbSteppers);
    std::vector<ClimbStepper> climb;
    for (int number = 1; number <= count; ++number) {
        const long motor = steppers.MotorNumber(settings.GetText(StepperName(number), ""));
        if (motor < 0) break;
        climb.push_back({motor, settings.GetInt(StepWidth(number), kDefaultStepWidth)});
    }
    return climb;
}

}  // namespace

void OptimizeConfig::Load(CIniHelper& settings, const Steppers& steppers) {
    exposureTime.Load(Read(settings, kExposureTime));
    // The dialog knows only whole levels, but a station may have stored any.
    minLevel.Load(settings.GetDouble(kMinLevel.name, kMinLevel.fallback));
    radial = ReadRadialPattern(settings, steppers);
    climb = ReadClimb(settings, steppers);
    threshold.Load(Read(settings, kThreshold));
}

void OptimizeConfig::EndOverrides() {
    exposureTime.EndOverride();
    minLevel.EndOverride();
    threshold.EndOverride();
}
