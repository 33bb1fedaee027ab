#pragma once

#include <optional>
#include <string>

#include "clib/com/call.h"
#include "clib/com/create.h"
#include "clib/number.h"
#include "idl/Outside.h"

inline constexpr long kNoMotor = -1;

// The outside stepper server. Without a connection every call raises E_POINTER.
class Steppers {
public:
    bool Connect() {
        server_.Reset();
        server_ = com::TryCreate<StepperServer, IStepperServer>();
        return static_cast<bool>(server_);
    }

    // Negative for an unknown name.
    long MotorNumber(const std::string& name) const {
        return com::Call(server_, &IStepperServer::GetMotorNumber, name);
    }
    int Position(long motor) const {
        return com::Call(server_, &IStepperServer::GetPosition, motor);
    }
    int CheckValueA(long motor) const {
        return com::Call(server_, &IStepperServer::GetCheckValueA, motor);
    }
    int CheckValueB(long motor) const {
        return com::Call(server_, &IStepperServer::GetCheckValueB, motor);
    }

    // The position, or one of the two codes.
    long MotorState(long motor) const {
        return com::Call(server_, &IStepperServer::GetMotorState, motor);
    }
    long EndSwitchCode() const { return com::Call(server_, &IStepperServer::get_EndSwitchCode); }
    long InvalidPositionCode() const {
        return com::Call(server_, &IStepperServer::get_InvalidPositionCode);
    }

    void SetFrequencyRange(long motor, long start, long end) const {
        com::Call(server_, &IStepperServer::SetFrequencyRange, motor, start, end);
    }

    // A move returns when the motor stands, and gives false when it failed.
    bool MoveBy(long motor, long steps) const {
        return com::Call(server_, &IStepperServer::MoveRelative, motor, steps) != 0;
    }
    bool MoveWithBacklash(long motor, long steps, long backlash) const {
        return com::Call(server_, &IStepperServer::MoveWithBacklash, motor, steps, backlash) != 0;
    }
    bool ReferenceRun(long motor) const {
        return com::Call(server_, &IStepperServer::ReferenceRun, motor) != 0;
    }

    // Targets are sums, and one that wrapped around would send the motor to the opposite end. So
    // they come as doubles and are cut toward zero here; one that is no position fails the move.
    bool MoveTo(long motor, double target) const {
        const std::optional<int> position = number::ToInt(target);
        return position && com::Call(server_, &IStepperServer::MoveAbsolute, motor, *position) != 0;
    }

private:
    com::Ptr<IStepperServer> server_;
};
