#include "ooi/ooi_spec_dlg.h"

#include <cstdint>

#include "ooi/resource.h"

namespace {

// The driver's scan record holds both in 16 bits; a larger value would record nothing.
constexpr int kMaxRecordField = UINT16_MAX;

}  // namespace

COOISpecDlg::COOISpecDlg() : Panel(IDD_OOISPEC) {}

void COOISpecDlg::Exchange(ui::Fields& fields) {
    fields.Number(IDC_NUM_SCANS, numScans_, {1, kMaxRecordField});
    fields.Number(IDC_EXPOSURE, exposureTime_, {1, kMaxRecordField});
}

void COOISpecDlg::OnInitDialog() {
    exposureTime_ = settings_.GetInt(last_scan::kExposureKey, last_scan::kDefaultExposure);
    numScans_ = settings_.GetInt(last_scan::kNumScansKey, last_scan::kDefaultNumScans);
    OnSerialDropDown();
    WriteFields();
    // The driver object outlives the window, and with it the strobe that every later scan sends.
    ItemOf(IDC_STROBE).SetChecked(driver_.GetStrobeEnable());
}

void COOISpecDlg::OnClick(int id) {
    if (id == IDC_SCAN) OnScan();
    if (id == IDC_STROBE) OnStrobe();
}

void COOISpecDlg::OnNotification(int id, int code) {
    if (id != IDC_SERIAL) return;
    if (code == CBN_DROPDOWN) OnSerialDropDown();
    if (code == CBN_SELENDOK) OnSerialSelected();
}

void COOISpecDlg::OnActivate(bool active) {
    if (active) SelectCurrentSerial();
}

void COOISpecDlg::OnScan() {
    if (!ReadFields()) return;
    settings_.WriteInt(last_scan::kExposureKey, exposureTime_);
    settings_.WriteInt(last_scan::kNumScansKey, numScans_);
    if (const com::Ptr<ISpectrum> spectrum = ActiveSpectrum()) {
        driver_.ScanToSpectrum(spectrum.Get(), numScans_, exposureTime_);
    }
}

// A driver that cannot switch the strobe keeps the one that its scans send, and the box shows that.
void COOISpecDlg::OnStrobe() {
    const ui::Item box = ItemOf(IDC_STROBE);
    if (!driver_.SetStrobeEnable(box.IsChecked())) box.SetChecked(driver_.GetStrobeEnable());
}

void COOISpecDlg::OnSerialDropDown() {
    DeviceTable table{};
    driver_.IdentifyAll(table);
    const ui::ComboBox serials = ComboOf(IDC_SERIAL);
    serials.Clear();
    for (const OOIDeviceEntry& entry : table) {
        if (entry.inUse != 0) serials.Add(SerialIn(entry.serial));
    }
    SelectCurrentSerial();
}

void COOISpecDlg::OnSerialSelected() {
    const ui::ComboBox serials = ComboOf(IDC_SERIAL);
    if (const int entry = serials.Selection(); entry >= 0) driver_.SetSerial(serials.Entry(entry));
    OnStrobe();
}

void COOISpecDlg::SelectCurrentSerial() {
    const std::string serial = driver_.GetSerial();
    const ui::ComboBox serials = ComboOf(IDC_SERIAL);
    if (const int entry = serials.FindPrefix(serial); entry >= 0) serials.Select(entry);
    driver_.SetSerial(serial);
}
