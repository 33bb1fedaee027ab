#pragma once

#include "idl/KorvexTriax.h"
#include "triax/shared/drive_control.h"
#include "triax/triax.h"

class CZephTriax : public DriveControl<IZephTriax, CTriax> {
public:
    STDMETHODIMP put_Grating(long newVal) override {
        return com::Guard([&] { drive_.SetGrating(newVal); });
    }
};
