#include "tools/level_meter.h"

#include "clib/com/create.h"
#include "clib/number.h"
#include "tools/resource.h"

namespace {

constexpr int kFullScale = 4096;
constexpr UINT_PTR kReadingTimer = 1;
constexpr UINT kReadingPeriod = 500;  // ms

}  // namespace

CLevelMeter::CLevelMeter() : Panel(IDD_LEVEL_METER) {}

void CLevelMeter::Exchange(ui::Fields& fields) {
    fields.Check(IDC_LOG, log_);
}

void CLevelMeter::OnInitDialog() {
    bar_.Attach(ItemOf(IDC_LEVEL_BAR).Window());
    bar_.SetRange(0, kFullScale);
    readings_.Reset();
    readings_ = com::TryCreate<AuxReadings, IAuxReadings>();
    StopScanning();
}

void CLevelMeter::OnClick(int id) {
    if (id == IDC_START_STOP) running_ ? StopScanning() : StartScanning();
    if (id == IDC_OPTIMIZE_SIGNAL) StopScanning();
    if (id == IDC_LOG) ReadFields();
}

void CLevelMeter::OnTimer(UINT_PTR) {
    // A failed reading is skipped: a message box would take the activation and so stop the meter.
    double intensity = 0.0;
    if (readings_ && SUCCEEDED(readings_->get_Intensity(&intensity))) {
        bar_.SetPos(number::ClampToInt(intensity));
    }
}

void CLevelMeter::OnActivate(bool) {
    StopScanning();
}

void CLevelMeter::OnClose() {
    StopScanning();
    Hide();
}

void CLevelMeter::StartScanning() {
    running_ = readings_ && StartTimer(kReadingTimer, kReadingPeriod);
    ShowState();
}

void CLevelMeter::StopScanning() {
    if (std::exchange(running_, false)) StopTimer(kReadingTimer);
    ShowState();
    bar_.SetPos(0);
}

void CLevelMeter::ShowState() {
    ItemOf(IDC_OPTIMIZE_SIGNAL).Enable(!running_);
    ItemOf(IDC_START_STOP).SetText(running_ ? "Stop Scanning" : "Start Scanning");
}
