#pragma once

#include <memory>

#include "joystick/deflection.h"
#include "joystick/movement_values.h"

// The thread that turns the speeds into one relative move after another, through a stepper server
// of its own. One other thread calls all members; while no thread is started they do nothing.
class JoystickWorker {
public:
    // A cycle is two moves at most, and a stepper server that works ends them. One that takes
    // longer than this has not been heard from, and the thread is waited for no more.
    static constexpr DWORD kStopTimeout = 50'000;  // ms

    JoystickWorker() = default;
    JoystickWorker(const JoystickWorker&) = delete;
    JoystickWorker& operator=(const JoystickWorker&) = delete;
    ~JoystickWorker() { StopWorker(); }

    // Stops an earlier thread first, and begins with both speeds 0. False when there is no thread.
    bool StartWorker(const Motors& motors, const MovementValues& values);

    // Returns when the cycle under way has ended, and no other begins until ResumeWorker; true
    // then, and when there is no thread. False when that cycle outlasts the time-out: the pause
    // stays asked for, and holds from the end of that cycle. Pauses do not nest.
    bool PauseWorker(DWORD timeout = kStopTimeout);
    void ResumeWorker();

    // A thread that outlasts the time-out in a call on its stepper server is left to end by itself.
    void StopWorker(DWORD timeout = kStopTimeout);

    // Both take effect with the next cycle. Speeds that are not given again within `lifetime` ms
    // fall to 0 until the next ones come.
    void SetValues(const Motors& motors, const MovementValues& values);
    void SetSpeeds(Speeds speeds, DWORD lifetime = INFINITE);

private:
    class Run;
    std::shared_ptr<Run> run_;
};
