#pragma once

#include <memory>

#include "joystick/deflection.h"
#include "joystick/movement_values.h"

// The thread that turns the speeds into one relative move after another, through a stepper server
// of its own. One other thread calls all members; while no thread is started they do nothing.
class JoystickWorker {
public:
    static constexpr DWORD kStopTimeout = 50'000;  // ms

    JoystickWorker() = default;
    JoystickWorker(const JoystickWorker&) = delete;
    JoystickWorker& operator=(const JoystickWorker&) = delete;
    ~JoystickWorker() { StopWorker(); }

    // Stops an earlier thread first, and begins with both speeds 0. False when there is no thread.
    bool StartWorker(const Motors& motors, const MovementValues& values);

    // Returns when the cycle under way has ended; no other begins until ResumeWorker.
    // Pauses do not nest.
    void PauseWorker();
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
