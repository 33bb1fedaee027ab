#pragma once

#include "clib/ini_helper.h"
#include "clib/ui/shared_panel.h"
#include "scan/fixed_grating.h"

// Lets the operator record a timed scan into the active spectrum.
class CFixedGratingControl : public ui::Panel<CFixedGrating> {
public:
    CFixedGratingControl();

private:
    void Exchange(ui::Fields& fields) override;
    void OnInitDialog() override;
    void OnClick(int id) override;

    void OnStartScan();

    CIniHelper settings_;
    int numScans_ = 0;
    int exposureTime_ = 0;
    bool dummyReadout_ = false;
};
