#pragma once

#include <string>

#include "clib/ui/shared_panel.h"
#include "scan/auto_scan_settings.h"
#include "scan/ilvon_scan.h"

// Lets the operator record an integrating scan into the active spectrum.
class CAutoScan : public ui::Panel<CIlvonScan> {
public:
    CAutoScan();

private:
    void Exchange(ui::Fields& fields) override;
    void OnInitDialog() override;
    void OnClick(int id) override;

    void OnScan();

    CIniHelper settings_;
    AutoScanSettings parameters_;
    std::string saturationText_;
    bool dummyReadout_ = false;
};
