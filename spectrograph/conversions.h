#pragma once

#include <optional>

#include "clib/ini_helper.h"

// A linear relation between a quantity and the steps of its motor.
struct StepScale {
    double stepsPerUnit;
    double origin;  // the quantity at step 0

    // Cut toward zero; nothing for what is no step count, or with a factor of 0.
    std::optional<int> ToSteps(double value) const;
    // Nothing when the relation cannot be turned round.
    std::optional<double> FromSteps(int steps) const;
};

// The factors and origins of both scales. All objects of a process share them, and each new one
// reads them from the settings again.
class Conversions {
public:
    enum Value { kNM2Steps, kWaveOrigin, kSlit2Steps, kSlitOrigin };

    explicit Conversions(CIniHelper& settings);

    double Get(Value which) const;
    void Put(Value which, double value);

    StepScale WavelengthScale() const { return {Get(kNM2Steps), Get(kWaveOrigin)}; }
    StepScale SlitScale() const { return {Get(kSlit2Steps), Get(kSlitOrigin)}; }

private:
    CIniHelper& settings_;
};
