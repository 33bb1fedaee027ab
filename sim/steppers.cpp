#include "sim/steppers.h"

#include <map>

#include "clib/number.h"
#include "clib/text.h"
#include "sim/classes.h"
#include "sim/settings.h"
#include "sim/stand_in.h"

namespace sim {
namespace {

std::map<long, Motor> motors;

int MotorCount() {
    return number::LeadingInt(ReadSetting("Steppers", "NSteppers").value_or(""));
}

bool Exists(long motor) {
    return motor >= 1 && motor <= MotorCount();
}

long NumberOf(const std::string& name) {
    for (int motor = 1, count = MotorCount(); motor <= count; ++motor) {
        if (ReadSetting("Steppers", text::Format("Name%d", motor)) == name) return motor;
    }
    return -1;
}

bool MoveTo(long motorNumber, double target) {
    const std::optional<int> to = number::ToInt(target);
    if (!to || !Exists(motorNumber)) return false;
    Motor& motor = motors[motorNumber];
    motor.position = motor.travel ? motor.travel(motor.position, *to) : *to;
    return true;
}

bool MoveBy(long motor, long steps) {
    return MoveTo(motor, static_cast<double>(motors[motor].position) + steps);
}

bool RunToReference(long motor) {
    if (!MoveTo(motor, 0)) return false;
    motors[motor].positionKnown = true;
    return true;
}

long StateOf(const Motor& motor) {
    if (motor.endSwitch && motor.endSwitch(motor.position)) return kEndSwitchCode;
    return motor.positionKnown ? motor.position : kInvalidPositionCode;
}

class CStepperServer : public StandIn<IStepperServer> {
public:
    CStepperServer() : StandIn("StepperServer") {}

    STDMETHODIMP MoveRelative(long motor, long steps, long* ok) override {
        const auto move = [&] { return MoveBy(motor, steps); };
        return Answer("MoveRelative", ok, move, motor, steps);
    }
    STDMETHODIMP MoveWithBacklash(long motor, long steps, long backlash, long* ok) override {
        const auto move = [&] { return MoveBy(motor, steps); };
        return Answer("MoveWithBacklash", ok, move, motor, steps, backlash);
    }
    STDMETHODIMP MoveAbsolute(long motor, long position, long* ok) override {
        const auto move = [&] { return MoveTo(motor, position); };
        return Answer("MoveAbsolute", ok, move, motor, position);
    }
    STDMETHODIMP ReferenceRun(long motor, long* ok) override {
        const auto run = [&] { return RunToReference(motor); };
        return Answer("ReferenceRun", ok, run, motor);
    }
    STDMETHODIMP SetFrequencyRange(long motor, long start, long end, long* ok) override {
        const auto set = [&] { return Exists(motor); };
        return Answer("SetFrequencyRange", ok, set, motor, start, end);
    }
    STDMETHODIMP GetMotorNumber(BSTR name, long* motor) override {
        const auto find = [&] { return NumberOf(text::Narrow(name)); };
        return Answer("GetMotorNumber", motor, find, name);
    }
    STDMETHODIMP GetMotorState(long motor, long* state) override {
        const auto read = [&] { return StateOf(motors[motor]); };
        return Answer("GetMotorState", state, read, motor);
    }
    STDMETHODIMP GetPosition(long motor, long* position) override {
        return Read("GetPosition", motor, &Motor::position, position);
    }
    STDMETHODIMP GetCheckValueA(long motor, long* value) override {
        return Read("GetCheckValueA", motor, &Motor::checkValueA, value);
    }
    STDMETHODIMP GetCheckValueB(long motor, long* value) override {
        return Read("GetCheckValueB", motor, &Motor::checkValueB, value);
    }
    STDMETHODIMP get_EndSwitchCode(long* value) override {
        return Answer("get_EndSwitchCode", value, [] { return kEndSwitchCode; });
    }
    STDMETHODIMP get_InvalidPositionCode(long* value) override {
        return Answer("get_InvalidPositionCode", value, [] { return kInvalidPositionCode; });
    }

private:
    HRESULT Read(const char* method, long motor, long Motor::*member, long* value) {
        const auto read = [&] { return motors[motor].*member; };
        return Answer(method, value, read, motor);
    }
};

}  // namespace

Motor GetMotor(long number) {
    const std::lock_guard lock(StateMutex());
    return motors[number];
}

void SetMotor(long number, const Motor& motor) {
    const std::lock_guard lock(StateMutex());
    motors[number] = motor;
}

com::ClassEntry StepperServerClass() {
    return StandInRow<CStepperServer, StepperServer>("StepperServer");
}

}  // namespace sim
