#pragma once

#include "clib/ui/shared_panel.h"
#include "scan/ilvon_scan.h"

// The detector as a spectrograph whose grating cannot be moved.
class CFixedGrating {
public:
    CFixedGrating();

    bool Scan(IDispatch* spectrum, int numScans, double exposureTime);
    void ScanWithLastParameters();
    double ScanSignalLevel(double exposureTime);
    void DummyReadout();
    void ShowSpectrograph();

private:
    CIlvonScan detector_;
    ui::PanelUser<CFixedGrating> panel_;
};
