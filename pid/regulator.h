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

// Reads the reply to "xpid": a line for the status, one for each value, and "OK". A value that
// the box leaves out is 0. Nothing for an empty reply, and for one with a line that is none of
// these or a value that is not one number (with perhaps a text of the box's own after a blank).
std::optional<RegulatorState> ParseRegulatorState(std::string_view reply);
