#include "joystick/worker.h"

#include <mutex>
#include <optional>

#include "clib/com/apartment.h"
#include "clib/com/boundary.h"
#include "clib/com/handle.h"
#include "clib/com/wait.h"
#include "clib/module_dir.h"
#include "clib/scope_exit.h"
#include "clib/steppers.h"

namespace {

constexpr DWORD kIdleTime = 50;  // ms, for each axis that does not move

com::Handle MakeSignalledEvent() {
    com::Handle event(CreateEventA(nullptr, TRUE, TRUE, nullptr));
    if (!event) com::RaiseLastError();
    return event;
}

void SetRange(const Steppers& steppers, long motor, FrequencyRange range) {
    steppers.SetFrequencyRange(motor, range.start, range.end);
}

void Move(const Steppers& steppers, const AxisMotor& motor, const AxisValues& values, int steps) {
    const ScopeExit restore([&] { SetRange(steppers, motor.number, motor.restoreRange); });
    SetRange(steppers, motor.number, RangeOfMove(values, steps));
    steppers.MoveBy(motor.number, steps);
}

// A failed move costs the axis its turn, and the next cycle tries again.
void Drive(const Steppers& steppers, const AxisMotor& motor, const AxisValues& values, int steps) {
    if (steps == 0 || FAILED(com::Guard([&] { Move(steppers, motor, values, steps); }))) {
        Sleep(kIdleTime);
    }
}

struct Orders {
    Motors motors;
    MovementValues values;
    Speeds speeds;
    ULONGLONG given = 0;  // when the speeds came, by the tick count
    DWORD lifetime = INFINITE;
    bool paused = false;
    bool stop = false;

    void LetLapsedSpeedsFall() {
        if (lifetime != INFINITE && GetTickCount64() - given >= lifetime) speeds = {};
    }
};

}  // namespace

// All that one thread works on. The thread holds a share of it and of this DLL, so that neither
// can go away under it.
class JoystickWorker::Run {
public:
    explicit Run(const Orders& orders) : orders_(orders) {}

    static bool Launch(const std::shared_ptr<Run>& run) {
        auto share = std::make_unique<Share>(run);
        if (!share->module) return false;
        run->thread_.reset(CreateThread(nullptr, 0, ThreadMain, share.get(), 0, nullptr));
        if (!run->thread_) return false;
        static_cast<void>(share.release());
        return true;
    }

    template <class Change>
    void Order(Change change) {
        const std::lock_guard lock(mutex_);
        change(orders_);
        orders_.paused && !orders_.stop ? ResetEvent(resumeEvent_.get())
                                        : SetEvent(resumeEvent_.get());
    }

    bool AwaitPause(DWORD timeout) const {
        com::Await(pausedEvent_, timeout);
        return WaitForSingleObject(pausedEvent_.get(), 0) == WAIT_OBJECT_0;
    }
    void AwaitEnd(DWORD timeout) const { com::Await(thread_, timeout); }

private:
    struct Share {
        std::shared_ptr<Run> run;
        com::Library module{LoadLibraryW(ThisModulePath().c_str())};
    };

    static DWORD WINAPI ThreadMain(void* parameter) {
        std::unique_ptr<Share> share(static_cast<Share*>(parameter));
        com::Guard([&] { share->run->WorkerLoop(); });
        const HMODULE module = share->module.release();
        share.reset();
        FreeLibraryAndExitThread(module, 0);
    }

    void WorkerLoop() {
        const com::Apartment apartment;
        Steppers steppers;
        if (!steppers.Connect()) return;
        while (const std::optional<Orders> cycle = BeginCycle()) {
            Drive(steppers, cycle->motors.azimuth, cycle->values.x, cycle->speeds.x);
            Drive(steppers, cycle->motors.elevation, cycle->values.y, cycle->speeds.y);
            SetEvent(pausedEvent_.get());
        }
    }

    // Waits out a pause; gives nothing when the thread is to end.
    std::optional<Orders> BeginCycle() {
        for (;;) {
            com::Await(resumeEvent_);
            const std::lock_guard lock(mutex_);
            if (orders_.stop) return std::nullopt;
            if (orders_.paused) continue;
            // Under the lock, so that a pause either prevents this cycle or waits for it.
            ResetEvent(pausedEvent_.get());
            orders_.LetLapsedSpeedsFall();
            return orders_;
        }
    }

    std::mutex mutex_;
    Orders orders_;
    const com::Handle pausedEvent_ = MakeSignalledEvent();  // signalled while no cycle is under way
    const com::Handle resumeEvent_ = MakeSignalledEvent();  // signalled while the thread may go on
    com::Handle thread_;
};

bool JoystickWorker::StartWorker(const Motors& motors, const MovementValues& values) {
    StopWorker();
    const auto run = std::make_shared<Run>(Orders{motors, values});
    if (!Run::Launch(run)) return false;
    run_ = run;
    return true;
}

bool JoystickWorker::PauseWorker(DWORD timeout) {
    // A share of our own, because a call that is served during the wait may stop the worker.
    const std::shared_ptr<Run> run = run_;
    if (!run) return true;
    run->Order([](Orders& orders) { orders.paused = true; });
    return run->AwaitPause(timeout);
}

void JoystickWorker::ResumeWorker() {
    if (run_) run_->Order([](Orders& orders) { orders.paused = false; });
}

void JoystickWorker::StopWorker(DWORD timeout) {
    const std::shared_ptr<Run> run = std::exchange(run_, nullptr);
    if (!run) return;
    run->Order([](Orders& orders) { orders.stop = true; });
    run->AwaitEnd(timeout);
}

void JoystickWorker::SetValues(const Motors& motors, const MovementValues& values) {
    if (!run_) return;
    run_->Order([&](Orders& orders) {
        orders.motors = motors;
        orders.values = values;
    });
}

void JoystickWorker::SetSpeeds(Speeds speeds, DWORD lifetime) {
    if (!run_) return;
    const ULONGLONG now = GetTickCount64();
    run_->Order([&](Orders& orders) {
        orders.speeds = speeds;
        orders.given = now;
        orders.lifetime = lifetime;
    });
}
