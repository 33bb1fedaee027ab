#include "lift/lift.h"

#include "clib/com/call.h"
#include "clib/com/create.h"
#include "clib/number.h"
#include "clib/text.h"
#include "lift/lift_control.h"
#include "lift/slots.h"

namespace {

constexpr int kNoSlot = -1;
constexpr char kLightPathSlot[] = "light path";

// These two describe the hardware, so they outlive all objects.
int CurrentSlot = kNoSlot;  // the slot's number, from 1
bool LiftReferenced = false;

ui::SharedPanel<CLift> LiftControlDialog;

void ReportLightPath(bool inLightPath) {
    if (const auto flag = com::Create<LightPathFlag, ILightPathFlag>()) {
        com::Call(flag, &ILightPathFlag::put_Flag, inLightPath ? 0 : 1);
    }
}

}  // namespace

CLift::CLift()
    : settings_(kLiftSection),
      motor_(steppers_.Connect() ? FindMotor() : 0),
      panel_(LiftControlDialog, *this) {}

bool CLift::SetLift(const std::string& name) {
    const int slot = FindSlot(name);
    if (slot == kNoSlot || !MoveTo(SlotPosition(settings_, slot))) return false;
    CurrentSlot = slot;
    ReportLightPath(text::EqualsNoCase(name, kLightPathSlot));
    return true;
}

void CLift::Add(const std::string& name, int position) {
    const int known = FindSlot(name);
    const int slot = known != kNoSlot ? known : SlotCount(settings_) + 1;
    // The count comes last, or a declined write would bring back the keys of a removed slot.
    if (WriteSlot(settings_, slot, name, position) && slot != known)
        WriteSlotCount(settings_, slot);
}

void CLift::Remove(const std::string& name) {
    const int removed = FindSlot(name);
    if (removed == kNoSlot) return;
    const int count = SlotCount(settings_);
    const std::string current = GetLift();
    const bool closedUp = RemoveSlot(settings_, removed);

    // The lift has not moved, so the number follows the slot at which it stands.
    if (CurrentSlot == removed || CurrentSlot > count) {
        CurrentSlot = kNoSlot;
    } else if (CurrentSlot > removed) {
        CurrentSlot = closedUp ? CurrentSlot - 1 : FindSlot(current);
    }
}

std::string CLift::GetLift() {
    return CurrentSlot == kNoSlot ? "" : SlotName(settings_, CurrentSlot);
}

int CLift::GetLiftID() const {
    return CurrentSlot;
}

int CLift::GetLiftPos() {
    return CurrentSlot == kNoSlot ? 0 : SlotPosition(settings_, CurrentSlot);
}

void CLift::ShowLiftControl() {
    panel_.Show<CLiftControl>();
}

int CLift::FindSlot(const std::string& name) {
    for (int index = 0, count = SlotCount(settings_); index < count; ++index) {
        if (text::EqualsNoCase(SlotName(settings_, index + 1), name)) return index + 1;
    }
    return kNoSlot;
}

int CLift::FindMotor() {
    const std::string stepper = settings_.GetText("StepperNum", "");
    const long motor = steppers_.MotorNumber(stepper);
    return motor >= 0 ? motor : number::LeadingInt(stepper);
}

bool CLift::MoveTo(int position) {
    if (!LiftReferenced) {
        LiftReferenced = steppers_.ReferenceRun(motor_);
    }
    return LiftReferenced && steppers_.MoveTo(motor_, position);
}
