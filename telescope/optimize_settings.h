#pragma once

#include <vector>

#include "clib/ini_helper.h"
#include "clib/steppers.h"
#include "telescope/optimize_keys.h"

// A setting that a script can replace for the rest of the process without storing it.
template <class Value>
class Overridable {
public:
    explicit Overridable(Value value) : value_(value) {}

    Value Get() const { return value_; }
    void Load(Value stored) {
        if (!overridden_) value_ = stored;
    }
    void Override(Value value) {
        value_ = value;
        overridden_ = true;
    }
    // The value stays until the next load.
    void EndOverride() { overridden_ = false; }

private:
    Value value_;
    bool overridden_ = false;
};

struct ClimbStepper {
    long motor;
    int stepWidth;
};

struct RadialPattern {
    long xMotor = kNoMotor;
    long yMotor = kNoMotor;
    int radiusStep = 0;
    int slices = 0;
    int circles = 0;
};

struct OptimizeConfig {
    // The helper's current section is the optimiser's.
    void Load(CIniHelper& settings, const Steppers& steppers);
    void EndOverrides();

    Overridable<int> exposureTime{optimize_keys::kExposureTime.fallback};  // ms
    Overridable<double> minLevel{optimize_keys::kMinLevel.fallback};
    Overridable<double> threshold{optimize_keys::kThreshold.fallback};
    RadialPattern radial;
    std::vector<ClimbStepper> climb;  // none selects the radial search
};

// Shared by all optimisers of the process.
inline OptimizeConfig OptimizeSettings;
inline bool OptimizeSettingsLoaded = false;
