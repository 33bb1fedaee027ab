#pragma once

#include "joystick/bar.h"
#include "joystick/deflection.h"

// The bars, lamps and speed fields of the panel's group "Joystick Status".
class StickDisplay {
public:
    void Attach(HWND panel);

    void ShowRanges(const Calibration& stick);
    void ShowButtons(bool moving, bool set2);
    void Show(const Deflection& deflection);

private:
    HWND panel_ = nullptr;
    CBar up_;
    CBar down_;
    CBar left_;
    CBar right_;
    CBar button_;
    CBar set1_;
    CBar set2_;
};
