#include "telescope/tele.h"

#include <algorithm>

#include "clib/com/boundary.h"
#include "clib/text.h"
#include "clib/ui/message_box.h"
#include "idl/KorvexPort.h"
#include "telescope/home.h"
#include "telescope/opt.h"

namespace {

constexpr int kTravelBit = 1;

void ReportUnknownStepper(Axis axis, const std::string& key) {
    constexpr PerAxis<int> kMessageNumbers{97, 110, 123};
    ui::ShowError(ui::MainWindow(),
                  text::Format(".\\Tele(%d): Please check stepper definition.!\n[Telescope]:%s",
                               kMessageNumbers[axis], key.c_str()));
}

}  // namespace

bool CTele::LoadStepperDefinition() {
    if (!steppers_.Connect()) return false;
    for (const Axis axis : kAxes) {
        const std::string key = AxisKey(axis, "Stepper");
        const std::string name = settings_.GetText(key, "");
        motors_[axis] = name.empty() ? kNoMotor : steppers_.MotorNumber(name);
        if (!name.empty() && motors_[axis] < 0) {
            ReportUnknownStepper(axis, key);
            return false;
        }
    }
    return true;
}

long CTele::GetAxisMotorNumber(int axis) const {
    return IsAxis(axis) ? motors_[axis] : kNoMotor;
}

int CTele::GetTelescopePos(int axis) const {
    return IsAxis(axis) ? FromRawPosition(kAxes[axis], steppers_.Position(motors_[axis])) : 0;
}

bool CTele::SetTelescopePos(int axis, int position) {
    return IsAxis(axis) && steppers_.MoveTo(motors_[axis], ToRawPosition(kAxes[axis], position));
}

void CTele::SetHome() {
    HomeOffset = ReadMotors(&Steppers::Position);
    WriteHomeOffsets(settings_);
}

bool CTele::Home() {
    ShowStatus("Moving telescope to home position...");
    const bool arrived = WithPortBitRestored([&] {
        RaisePortBit();
        return std::ranges::all_of(kAxes, [&](Axis axis) { return HomeAxis(axis); });
    });
    if (arrived) Homed = true;
    return arrived;
}

void CTele::CheckHome() {
    if (HomeChecked) return;
    const PerAxis<int> checkA = ReadMotors(&Steppers::CheckValueA);
    if (std::ranges::none_of(checkA, IsCheckValuePresent)) {
        HomeChecked = true;
        return;
    }
    const PerAxis<int> checkB = ReadMotors(&Steppers::CheckValueB);
    ReadHome(settings_);

    const bool holds =
        (HasKeptPositions(checkA) && checkA == checkB) ||
        (std::ranges::any_of(FakeHome, std::identity()) && ConfirmHomeOffsets(checkA, checkB));
    HomeChecked = true;
    if (holds) {
        Homed = true;
        return;
    }
    WriteHomeOffsets(settings_);
    if (ui::ShowMessage(ui::MainWindow(), "The telescope will now be moved to home position.",
                        "Telescope", MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK) {
        Home();
    }
}

bool CTele::Move(const std::string& name) {
    CheckHome();
    const std::optional<PerAxis<int>> target = positions_.Find(name);
    if (!target) return false;
    ShowStatus("Moving telescope to " + name + "...");
    return WithPortBitRestored([&] {
        return std::ranges::all_of(kAxes,
                                   [&](Axis axis) { return MoveAxis(axis, (*target)[axis]); });
    });
}

bool CTele::AddPos(const std::string& name) {
    if (!Homed) return false;
    // All axes are read first, so that a failing stepper leaves no half-replaced entry.
    PerAxis<int> position{};
    for (const Axis axis : kAxes) position[axis] = GetTelescopePos(axis);
    return positions_.Store(name, position);
}

bool CTele::OptimizePos() {
    return COpt().Optimize();
}

bool CTele::MoveAndOptimize(const std::string& name) {
    if (!Move(name) || !OptimizePos()) return false;
    AddPos(name);
    return true;
}

PerAxis<int> CTele::ReadMotors(int (Steppers::*read)(long) const) const {
    PerAxis<int> values{};
    for (const Axis axis : kAxes) values[axis] = (steppers_.*read)(motors_[axis]);
    return values;
}

bool CTele::HomeAxis(Axis axis) {
    return FakeHome[axis] ? steppers_.MoveTo(motors_[axis], HomeOffset[axis])
                          : steppers_.ReferenceRun(motors_[axis]);
}

bool CTele::MoveAxis(Axis axis, int position) {
    const double target = ToRawPosition(axis, position);
    if (steppers_.Position(motors_[axis]) != target) RaisePortBit();
    return steppers_.MoveTo(motors_[axis], target);
}

bool CTele::WithPortBitRestored(const std::function<bool()>& travel) {
    SavePortBit();
    bool arrived = false;
    const HRESULT travelled = com::Guard([&] { arrived = travel(); });
    const HRESULT restored = com::Guard([&] { RestorePortBit(); });
    com::Check(travelled);
    com::Check(restored);
    return arrived;
}

void CTele::SavePortBit() {
    savedPortBit_.reset();
    if (const auto port = com::Create<ZephPort, IZephPort>()) {
        savedPortBit_ = com::Call(port, &IZephPort::get_Bit, kTravelBit);
    }
}

void CTele::RaisePortBit() {
    if (const auto port = com::Create<ZephPort, IZephPort>()) {
        com::Call(port, &IZephPort::put_Bit, kTravelBit, 1);
    }
}

void CTele::RestorePortBit() const {
    const auto port = com::Create<ZephPort, IZephPort>();
    if (port && savedPortBit_) com::Call(port, &IZephPort::put_Bit, kTravelBit, *savedPortBit_);
}
