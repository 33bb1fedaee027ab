#pragma once

#include "clib/host_spectrum.h"
#include "clib/ini_helper.h"
#include "clib/ui/shared_panel.h"
#include "ooi/ooi_driver.h"

class COOISpec;

// Lets the operator choose a spectrometer and scan by hand, through a driver object of its own.
class COOISpecDlg : public ui::Panel<COOISpec> {
public:
    COOISpecDlg();

private:
    void Exchange(ui::Fields& fields) override;
    void OnInitDialog() override;
    void OnClick(int id) override;
    void OnNotification(int id, int code) override;
    void OnActivate(bool active) override;

    void OnScan();
    void OnStrobe();
    void OnSerialDropDown();
    void OnSerialSelected();
    void SelectCurrentSerial();

    int numScans_ = 0;
    int exposureTime_ = 0;  // ms
    CIniHelper settings_{last_scan::kSection};
    COOIDriver driver_;
};

inline ui::SharedPanel<COOISpec> g_pOOISpecDlg;
