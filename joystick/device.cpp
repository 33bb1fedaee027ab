#include "joystick/device.h"

#include <algorithm>

#include "clib/number.h"
#include "clib/text.h"

namespace {

// While a joystick is captured, a report comes at every period, moved or not. Silence means that
// the stick or its driver has gone, or that the panel's thread is stuck, and the telescope must not
// run on with the last speeds. A thread that is busy for a moment (a repaint, a short call) holds
// the reports back too; halting the motors for that and starting them again with the next report
// would jerk the telescope. So the speeds lapse only after several periods, and never sooner than a
// floor that covers such a moment on a fast device.
constexpr ULONGLONG kMissedReports = 5;
constexpr ULONGLONG kLeastPatience = 500;  // ms

}  // namespace

int JoystickCount() {
    return number::ClampToInt(joyGetNumDevs());
}

JoystickState ProbeJoystick(int id) {
    const std::string name = text::Format("Joystick %d", id + 1);
    JOYINFO position{};
    switch (const MMRESULT result = joyGetPos(static_cast<UINT>(id), &position)) {
        case JOYERR_NOERROR:
            return {JoystickState::kReady, name};
        case JOYERR_PARMS:
            return {JoystickState::kNotReady, name + " (uncalibrated)"};
        case JOYERR_UNPLUGGED:
            return {JoystickState::kNotReady, name + " (unplugged)"};
        case MMSYSERR_NODRIVER:
            return {JoystickState::kError, "No joystick driver installed or no joysticks present!"};
        case MMSYSERR_INVALPARAM:
            return {JoystickState::kError, text::Format("Invalid joystick ID %d", id)};
        default:
            return {JoystickState::kError,
                    text::Format("Unknown joystick API error: error code 0x%x", result)};
    }
}

JoystickCapture::JoystickCapture(HWND window, int id)
    : window_(window), id_(static_cast<UINT>(id)) {
    JOYCAPSA device{};
    if (joyGetDevCapsA(id_, &device, sizeof device) == JOYERR_NOERROR) {
        stick_ = {{device.wXmin, device.wXmax}, {device.wYmin, device.wYmax}};
    }
    constexpr BOOL kOnlyOnChange = FALSE;
    period_ = device.wPeriodMin;
    reporting_ = joySetCapture(window_, id_, period_, kOnlyOnChange) == JOYERR_NOERROR;
}

DWORD JoystickCapture::Patience() const {
    // Below INFINITE, which would mean no limit at all.
    constexpr ULONGLONG kMost = INFINITE - 1;
    return static_cast<DWORD>(std::clamp(kMissedReports * period_, kLeastPatience, kMost));
}

JoystickCapture::~JoystickCapture() {
    if (!reporting_) return;
    joyReleaseCapture(id_);
    // A report that still waits could start a move, and none would follow to end it.
    for (MSG report; PeekMessageA(&report, window_, MM_JOY1MOVE, MM_JOY2MOVE, PM_REMOVE);) {
        if (report.message != WM_QUIT) continue;
        PostQuitMessage(static_cast<int>(report.wParam));  // passes every filter, and is the host's
        break;
    }
}
