#pragma once

#include <string>

#include "clib/ini_helper.h"
#include "clib/steppers.h"
#include "clib/ui/shared_panel.h"

// Moves the lift to named slots, whose names match in any letter case. There is one lift, so all
// objects of the process agree on the slot at which it stands.
class CLift {
public:
    CLift();

    // False for an unknown name, and when the reference run or the move reports failure.
    bool SetLift(const std::string& name);

    void Add(const std::string& name, int position);
    void Remove(const std::string& name);

    // The current slot's name, number and stored position; empty, -1 and 0 when there is none.
    std::string GetLift();
    int GetLiftID() const;
    int GetLiftPos();

    void ShowLiftControl();

private:
    // The slot's number from 1, or -1.
    int FindSlot(const std::string& name);
    int FindMotor();
    bool MoveTo(int position);

    CIniHelper settings_;
    Steppers steppers_;
    int motor_;
    ui::PanelUser<CLift> panel_;
};
