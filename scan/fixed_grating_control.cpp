#include "scan/fixed_grating_control.h"

#include <algorithm>

#include "clib/host_spectrum.h"
#include "scan/resource.h"

namespace {

constexpr int kMaxEntry = 1'000'000;
constexpr int kMinExposureShown = 50;

}  // namespace

CFixedGratingControl::CFixedGratingControl() : Panel(IDD_FIXED_GRATING) {}

void CFixedGratingControl::Exchange(ui::Fields& fields) {
    fields.Number(IDC_NUM_SCANS, numScans_, {1, kMaxEntry});
    fields.Number(IDC_EXPOSURE_TIME, exposureTime_, {0, kMaxEntry});
    fields.Check(IDC_FIXED_DUMMY_READOUT, dummyReadout_);
}

void CFixedGratingControl::OnInitDialog() {
    settings_.SetSection(last_scan::kSection);
    exposureTime_ = std::max(settings_.GetInt(last_scan::kExposureKey, last_scan::kDefaultExposure),
                             kMinExposureShown);
    numScans_ = settings_.GetInt(last_scan::kNumScansKey, last_scan::kDefaultNumScans);
    WriteFields();
}

void CFixedGratingControl::OnClick(int id) {
    if (id == IDC_FIXED_DUMMY_READOUT) dummyReadout_ = ItemOf(id).IsChecked();
    if (id == IDC_START_SCAN) OnStartScan();
}

void CFixedGratingControl::OnStartScan() {
    if (!ReadFields()) return;
    settings_.WriteInt(last_scan::kNumScansKey, numScans_);
    settings_.WriteInt(last_scan::kExposureKey, exposureTime_);
    if (dummyReadout_) Bound().DummyReadout();
    Bound().ScanWithLastParameters();
}
