#pragma once

#include "clib/ui/shared_panel.h"
#include "lift/lift.h"

// Lets the operator select a slot. The list holds the slots that existed when the window was made.
class CLiftControl : public ui::Panel<CLift> {
public:
    CLiftControl();

private:
    void OnInitDialog() override;
    void OnNotification(int id, int code) override;
    void OnActivate(bool active) override;
    void OnShow(bool shown) override;

    void OnSlotChosen();
    void ShowCurrentSlot();
};
