#include "lift/lift_control.h"

#include "clib/scope_exit.h"
#include "lift/resource.h"
#include "lift/slots.h"

CLiftControl::CLiftControl() : Panel(IDD_LIFT_CONTROL) {}

void CLiftControl::OnInitDialog() {
    CIniHelper settings(kLiftSection);
    for (int index = 0, count = SlotCount(settings); index < count; ++index) {
        ComboOf(IDC_SLOTS).Add(SlotName(settings, index + 1));
    }
    ShowCurrentSlot();
}

void CLiftControl::OnNotification(int id, int code) {
    if (id == IDC_SLOTS && code == CBN_SELENDOK) OnSlotChosen();
}

void CLiftControl::OnActivate(bool active) {
    if (active) ShowCurrentSlot();
}

void CLiftControl::OnShow(bool shown) {
    if (shown) ShowCurrentSlot();
}

void CLiftControl::OnSlotChosen() {
    // However the move ends, the list must not go on showing a slot that was not reached.
    const ScopeExit update([this] { ShowCurrentSlot(); });
    const ui::ComboBox slots = ComboOf(IDC_SLOTS);
    if (!Bound().SetLift(slots.Entry(slots.Selection()))) {
        ui::ShowError(Window(), "An error occured during selecting a new lift position!",
                      "Lift Control");
    }
}

void CLiftControl::ShowCurrentSlot() {
    const ui::ComboBox slots = ComboOf(IDC_SLOTS);
    slots.Select(slots.FindExact(Bound().GetLift()));
}
