// The optimiser's section of the settings, which the optimiser reads and its dialog edits.
#pragma once

#include <string>

#include "clib/ini_helper.h"
#include "clib/text.h"

namespace optimize_keys {

template <class Value>
struct Key {
    const char* name;
    Value fallback;
};

inline int Read(CIniHelper& settings, Key<int> key) {
    return settings.GetInt(key.name, key.fallback);
}

inline double Read(CIniHelper& settings, Key<double> key) {
    return settings.GetDouble(key.name, key.fallback);
}

inline std::string Read(CIniHelper& settings, Key<const char*> key) {
    return settings.GetText(key.name, key.fallback);
}

inline constexpr char kSection[] = "SignalOptimize";

inline constexpr Key<int> kExposureTime{"ExposureTime", 100};
inline constexpr Key<int> kMinLevel{"MinLevel", 1000};
inline constexpr Key<double> kThreshold{"Threshold", 0.1};

inline constexpr Key<const char*> kXStepper{"RadialXStepper", "Teles_horizontal"};
inline constexpr Key<const char*> kYStepper{"RadialYStepper", "Teles_vertical"};
inline constexpr Key<int> kRadiusStep{"RadiusStep", 3};
inline constexpr Key<int> kSlices{"RadialSlices", 8};
inline constexpr Key<int> kCircles{"RadialMaxTestCircles", 1};

inline constexpr Key<int> kStepperCount{"NumSteppers", 0};
inline constexpr int kDefaultStepWidth = 5;

// The steppers of the climb count from 1.
inline std::string StepperName(int number) {
    return text::Format("Stepper%d", number);
}

inline std::string StepWidth(int number) {
    return text::Format("Stepper%dSteps", number);
}

}  // namespace optimize_keys
