// The platform's joysticks.
#pragma once

#include <windows.h>
// The multimedia header needs the one above.
#include <mmsystem.h>

#include <string>

#include "joystick/deflection.h"

inline constexpr int kNoJoystick = -1;

struct JoystickState {
    enum Kind { kReady, kNotReady, kError };

    Kind kind;
    std::string text;  // the device's name in a list, or the message for an error
};

int JoystickCount();
JoystickState ProbeJoystick(int id);

// While this lives, the window gets the joystick's position reports at the device's best rate.
class JoystickCapture {
public:
    JoystickCapture(HWND window, int id);
    JoystickCapture(const JoystickCapture&) = delete;
    JoystickCapture& operator=(const JoystickCapture&) = delete;
    ~JoystickCapture();

    int Id() const { return static_cast<int>(id_); }
    const Calibration& Stick() const { return stick_; }

    // False when the platform refused.
    bool IsReporting() const { return reporting_; }

    // How long the reports may stay away before the operator's hand counts as gone, in ms.
    DWORD Patience() const;

private:
    HWND window_;
    UINT id_;
    Calibration stick_;
    UINT period_ = 0;  // ms between two reports
    bool reporting_;
};
