// The motors behind the stand-in StepperServer. Motor n exists when section "Steppers" names it;
// moves take no time, and those of an unknown motor report failure.
#pragma once

#include <functional>

#include "sim/api.h"

namespace sim {

inline constexpr long kEndSwitchCode = 0x8000000;
inline constexpr long kInvalidPositionCode = 0x8000001;

struct Motor {
    long position = 0;
    bool positionKnown = true;
    long checkValueA = 0;
    long checkValueB = 0;

    // The mechanism that the motor drives, if it matters: where a move really ends, and whether
    // the end switch is active at a position.
    std::function<long(long from, long to)> travel;
    std::function<bool(long position)> endSwitch;
};

SIM_API Motor GetMotor(long number);
SIM_API void SetMotor(long number, const Motor& motor);

}  // namespace sim
