#pragma once

#include <atomic>

#include "idl/KorvexJoystick.h"
#include "joystick/device.h"
#include "joystick/resource.h"
#include "sim/steppers.h"
#include "tests/support/fixture.h"
#include "tests/support/intercept.h"

inline constexpr char kServer[] = "KorvexJoystick.dll";
inline constexpr char kMove[] = "StepperServer.MoveRelative";
inline constexpr UINT kQuestion = MB_YESNO | MB_ICONQUESTION;

// Stands in for the platform's driver. X reads from 0 to 1000 and Y from 1000 to 3000.
class FakeJoysticks {
public:
    static inline std::vector<MMRESULT> states{JOYERR_NOERROR};  // by id
    static inline MMRESULT captureResult = JOYERR_NOERROR;
    static inline UINT period = 15;  // ms between two reports
    static inline std::vector<std::string> calls;

private:
    static UINT WINAPI GetNumDevs() { return static_cast<UINT>(states.size()); }
    static MMRESULT WINAPI GetPos(UINT id, JOYINFO*) { return states.at(id); }
    static MMRESULT WINAPI GetDevCaps(UINT_PTR id, JOYCAPSA* device, UINT) {
        *device = {.wXmax = 1000, .wYmin = 1000, .wYmax = 3000, .wPeriodMin = period};
        return states.at(id);
    }
    static MMRESULT WINAPI SetCapture(HWND window, UINT id, UINT rate, BOOL onlyOnChange) {
        EXPECT_EQ(ui::Item(window).Text(), "Telescope Control");
        EXPECT_EQ(rate, period);
        EXPECT_FALSE(onlyOnChange);
        calls.push_back(text::Format("capture %u", id));
        return captureResult;
    }
    static MMRESULT WINAPI ReleaseCapture(UINT id) {
        calls.push_back(text::Format("release %u", id));
        return JOYERR_NOERROR;
    }

    test::Intercept count_{kServer, "joyGetNumDevs", GetNumDevs};
    test::Intercept position_{kServer, "joyGetPos", GetPos};
    test::Intercept capabilities_{kServer, "joyGetDevCapsA", GetDevCaps};
    test::Intercept capture_{kServer, "joySetCapture", SetCapture};
    test::Intercept release_{kServer, "joyReleaseCapture", ReleaseCapture};
};

// The server's tick count, which stands still unless a test moves it on: one report then holds
// for as long as a test needs.
class StoppedClock {
public:
    static inline std::atomic<ULONGLONG> now = 1'000'000;

private:
    static ULONGLONG WINAPI Ticks() { return now; }

    test::Intercept ticks_{kServer, "GetTickCount64", Ticks};
};

// A telescope on the motors 4 (azimuth), 5 (elevation) and 1 (focus), whose home is known.
class PanelFixture : public test::Fixture {
protected:
    static constexpr long kAzimuth = 4;
    static constexpr long kElevation = 5;
    static constexpr long kFocus = 1;

    PanelFixture() {
        test::WriteSettings("Steppers",
                            {{"NSteppers", "5"}, {"Name1", "F"}, {"Name4", "X"}, {"Name5", "Y"}});
        test::WriteSettings(
            "Telescope",
            {{"AzimuthStepper", "X"}, {"ElevationStepper", "Y"}, {"FocusStepper", "F"}});
        Place(100, 200, 300);
    }

    // A check value of kInvalidPositionCode leaves home unknown.
    static void Place(long x, long y, long f, long checkValue = 1) {
        for (const auto& [motor, position] :
             {std::pair(kAzimuth, x), {kElevation, y}, {kFocus, f}}) {
            sim::SetMotor(motor, {position, true, checkValue, checkValue});
        }
    }

    void Open() {
        if (!control) control = com::Create<ZephJoystick, IZephJoystick>();
        Call(control, &IZephJoystick::OpenJoystickDialog);
        panel = test::Window("Telescope Control");
        ASSERT_TRUE(panel.IsVisible());
    }

    std::string Texts(std::initializer_list<int> ids) const {
        std::string texts;
        for (const int id : ids) texts += " " + panel[id].Text();
        return texts.substr(1);
    }
    std::string Position() const { return Texts({IDC_X_POSITION, IDC_Y_POSITION, IDC_F_POSITION}); }
    std::string Speeds() const { return Texts({IDC_X_SPEED, IDC_Y_SPEED}); }

    void Report(int x, int y, WPARAM buttons, UINT message = MM_JOY1MOVE) const {
        PostMessageA(panel.Handle(), message, buttons, MAKELPARAM(x, y));
        test::Pump();
    }

    static bool MovesOn() {
        sim::StartJournal();
        return test::WaitUntil([] { return sim::Calls(kMove).size() >= 2; });
    }

    // A cycle that has begun may still make its move; one that runs on makes several.
    static bool ComesToRest() {
        constexpr DWORD kSeveralCycles = 400;  // ms
        sim::StartJournal();
        Sleep(kSeveralCycles);
        return sim::Calls(kMove).size() <= 1;
    }

    void ExpectError(const std::string& text, const std::string& caption = "KorvexJoystick") {
        user.Expect({text, caption, MB_ICONERROR});
    }

    std::optional<FakeJoysticks> joysticks{std::in_place};
    std::optional<StoppedClock> clock{std::in_place};
    com::Ptr<IZephJoystick> control;
    test::Window panel{HWND{}};
};
