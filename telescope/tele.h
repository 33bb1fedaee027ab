#pragma once

#include <functional>
#include <string>

#include "clib/ini_helper.h"
#include "clib/status_line.h"
#include "clib/steppers.h"
#include "telescope/axes.h"
#include "telescope/position_list.h"

// The telescope: three stepper axes, their home, and the named positions.
class CTele {
public:
    CTele() = default;
    CTele(const CTele&) = delete;
    CTele& operator=(const CTele&) = delete;

    // False without a stepper server, or after telling the operator of an unknown stepper name.
    bool LoadStepperDefinition();

    // A number that is no axis gives kNoMotor, 0 and false.
    long GetAxisMotorNumber(int axis) const;
    int GetTelescopePos(int axis) const;
    bool SetTelescopePos(int axis, int position);

    void SetHome();
    bool Home();
    // Decides, once in a process, whether the stored home still holds. May ask the operator.
    void CheckHome();

    bool Move(const std::string& name);
    // False when nothing was stored: without a known home a position has no meaning.
    bool AddPos(const std::string& name);
    void RemovePos(const std::string& name) { positions_.Remove(name); }
    std::string GetPosName(int number) const { return positions_.Name(number); }

    static bool OptimizePos();
    bool MoveAndOptimize(const std::string& name);

private:
    PerAxis<int> ReadMotors(int (Steppers::*read)(long) const) const;
    bool HomeAxis(Axis axis);
    bool MoveAxis(Axis axis, int position);
    void ShowStatus(const std::string& text) const { status_.Show(text); }

    // A bit of the output port is raised while the telescope travels, and then put back.
    bool WithPortBitRestored(const std::function<bool()>& travel);
    void SavePortBit();
    static void RaisePortBit();
    void RestorePortBit() const;

    std::optional<long> savedPortBit_;
    PerAxis<long> motors_{kNoMotor, kNoMotor, kNoMotor};
    CIniHelper settings_{"Telescope"};
    PositionList positions_{settings_};
    Steppers steppers_;
    StatusLine status_;
};
