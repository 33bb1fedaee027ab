#include "scan/auto_scan.h"

#include "clib/host_spectrum.h"
#include "clib/number.h"
#include "clib/text.h"
#include "scan/resource.h"

CAutoScan::CAutoScan() : Panel(IDD_AUTO_SCAN) {}

void CAutoScan::Exchange(ui::Fields& fields) {
    fields.Number(IDC_INTEGRATOR_COUNT, parameters_.maxIntegratorCount, {1, ui::kFieldLimit});
    fields.Text(IDC_SATURATION_LEVEL, saturationText_);
    fields.Number(IDC_NUM_SCANS, parameters_.numScans, {1, ui::kFieldLimit});
    fields.Check(IDC_AUTO_DUMMY_READOUT, dummyReadout_);
}

void CAutoScan::OnInitDialog() {
    settings_.SetSection(AutoScanSettings::kSection);
    parameters_ = AutoScanSettings::Read(settings_);
    saturationText_ = text::Format("%.2f", parameters_.saturationLevel);
    WriteFields();
}

void CAutoScan::OnClick(int id) {
    if (id == IDC_AUTO_DUMMY_READOUT) dummyReadout_ = ItemOf(id).IsChecked();
    if (id == IDC_AUTO_SCAN) OnScan();
}

void CAutoScan::OnScan() {
    if (!ReadFields()) return;
    parameters_.saturationLevel = number::TypedDouble(saturationText_);
    parameters_.Write(settings_);
    if (dummyReadout_) Bound().GetSignalLevel(kDummyReadoutExposure);
    Bound().AutoScanWithLastParameters();
}
