#include "spectrograph/conversions.h"

#include <atomic>
#include <cmath>

#include "clib/number.h"

namespace {

struct SharedValue {
    const char* key;
    double fallback;
    std::atomic<double> current = fallback;
};

// In the order of Conversions::Value.
SharedValue sharedValues[] = {
    {"NM2Steps", -160.0},
    {"WaveOrigin", 1304.0},
    {"Slit2Steps", 0.08},
    {"SlitOrigin", 0.0},
};

}  // namespace

std::optional<int> StepScale::ToSteps(double value) const {
    // A factor of 0 would send the motor to step 0, whatever was asked.
    if (stepsPerUnit == 0.0) return std::nullopt;
    return number::ToInt((value - origin) * stepsPerUnit);
}

std::optional<double> StepScale::FromSteps(int steps) const {
    if (stepsPerUnit == 0.0) return std::nullopt;
    const double value = steps / stepsPerUnit + origin;
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

Conversions::Conversions(CIniHelper& settings) : settings_(settings) {
    for (SharedValue& value : sharedValues) {
        value.current = settings_.GetDouble(value.key, value.fallback);
    }
}

double Conversions::Get(Value which) const {
    return sharedValues[which].current;
}

void Conversions::Put(Value which, double value) {
    sharedValues[which].current = value;
    settings_.WriteDouble(sharedValues[which].key, value);
}
