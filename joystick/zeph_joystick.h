#pragma once

#include "clib/com/control.h"
#include "idl/KorvexJoystick.h"
#include "joystick/panel.h"

class CZephJoystick : public com::Control<IZephJoystick> {
public:
    STDMETHODIMP OpenJoystickDialog() override {
        return com::Guard([&] { dialog_.Show<CTrevisDlg>(); });
    }

private:
    ui::PanelUser<CZephJoystick> dialog_{JoystickDialog, *this};
};
