// What is known of one temperature regulator, and how the box reports it.
#pragma once

#include <optional>
#include <string_view>

inline constexpr int kRegulators = 3;

constexpr bool IsRegulator(int index) {
    return index >= 0 && index < kRegulators;
}

// What can be set.
struct RegulatorValues {
    bool on = false;
    double setTemperature = 0.0;  // °C
    int sampleTime = 0;           // ms
    double q0 = 0.0;
    double q1 = 0.0;
    double q2 = 0.0;

    bool operator==(const RegulatorValues&) const = default;
};

struct RegulatorState {
    int adcChannel = 0;
    double actualTemperature = 0.0;  // °C
    RegulatorValues values;

    bool operator==(const RegulatorState&) const = default;
};

// Reads the reply to "xpid", in which a missing value counts as 0. Nothing when the reply holds
// no value at all, an empty one included.
std::optional<RegulatorState> ParseRegulatorState(std::string_view reply);
