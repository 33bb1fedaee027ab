#include "triax/shared/drive_panel.h"

#include <algorithm>
#include <cmath>

#include "clib/host_spectrum.h"
#include "clib/number.h"
#include "clib/text.h"
#include "clib/ui/pump.h"
#include "triax/shared/resource.h"

CDrivePanel::CDrivePanel(const PanelVariant& variant, std::unique_ptr<CFitAssistant> assistant)
    : Panel(variant.templateId), variant_(variant), assistant_(std::move(assistant)) {}

// The assistant's window would otherwise go first, and so activate a panel that is half gone.
CDrivePanel::~CDrivePanel() {
    Destroy();
}

void CDrivePanel::Bind(CGratingDrive& drive) {
    Panel::Bind(drive);
    assistant_->SetDrive(drive);
}

void CDrivePanel::Exchange(ui::Fields& fields) {
    fields.Number(IDC_HYSTERESE, hysterese_, {0, Calibration::kMaxHysterese});
    for (int id = IDC_COEFFICIENT_0; double& value : coefficients_) fields.Number(id++, value);
    fields.Number(IDC_NUM_SCANS, numScans_, {1, ui::kFieldLimit});
    fields.Number(IDC_DETECTOR_SETTING, detectorSetting_, variant_.detectorSetting.range);
    fields.Check(IDC_DUMMY_READOUT, dummyReadout_);
    fields.Number(IDC_CHANNEL_SETTING, channelSetting_, variant_.channelSetting.range);
}

void CDrivePanel::OnInitDialog() {
    assistant_->Create(nullptr);
    LoadScanSettings();
    editorGrating_ = 1;
    editorWaveToSteps_ = true;
    ItemOf(IDC_WAVE_TO_STEPS).SetChecked(true);
    if (Bound().GetWavelength() < 0.0) OfferInitialisation();
    Refresh();

    fullWidth_ = Width();
    narrowWidth_ = WidthUpTo(IDC_POLYNOMIAL_GROUP);
    expanded_ = false;
    SetWidth(narrowWidth_);
}

void CDrivePanel::OfferInitialisation() {
    if (ui::Ask(Window(), variant_.initialiseQuestion, variant_.caption)) {
        InitialiseOnRequest();
    } else {
        ui::ShowHint(Window(), variant_.initialiseHint, variant_.caption);
    }
}

void CDrivePanel::OnClick(int id) {
    switch (id) {
        case IDC_HOME:
            Home();
            return Refresh();
        case IDC_INITIALIZE:
            Bound().Initialise();
            return Refresh();
        case IDC_RESTORE:
            Bound().LoadCalibration();
            return Refresh();
        case IDC_SET_WAVELENGTH:
            return SetWavelengthFromField();
        case IDC_SAVE:
            return SaveCalibrationFields();
        case IDC_WAVE_TO_STEPS:
        case IDC_STEPS_TO_WAVE:
            return EditPolynomial(id == IDC_WAVE_TO_STEPS);
        case IDC_TOGGLE_WIDTH:
            return ToggleWidth();
        case IDC_START_SCAN:
            return StartScan();
        case IDC_SHOW_ASSISTANT:
            return ShowAssistant();
    }
}

void CDrivePanel::OnActivate(bool active) {
    if (active) Refresh();
}

void CDrivePanel::Refresh() {
    // First, because a drive that connects for this loads its calibration.
    const double wavelength = std::floor(Bound().GetWavelength() * 100.0) / 100.0;
    ItemOf(IDC_WAVELENGTH)
        .SetText(wavelength > 0.0 ? text::Format("%.2f", wavelength) : variant_.noWavelength);
    hysterese_ = Bound().GetHysterese();
    for (size_t k = 0; k < coefficients_.size(); ++k) {
        coefficients_[k] = Bound().GetCoefficient(editorWaveToSteps_, editorGrating_, k);
    }
    WriteFields();
}

void CDrivePanel::EditGrating(long grating) {
    editorGrating_ = grating;
    Refresh();
}

void CDrivePanel::EditPolynomial(bool waveToSteps) {
    editorWaveToSteps_ = waveToSteps;
    Refresh();
}

void CDrivePanel::SetWavelengthFromField() {
    // A complaint about another field activates the panel anew, which overwrites what was typed.
    const double wavelength = number::TypedDouble(ItemOf(IDC_WAVELENGTH).Text());
    ReadFields();
    if (wavelength > 0.0 && !Bound().SetWavelength(wavelength)) {
        ui::ShowError(Window(), variant_.wavelengthFailure, variant_.caption);
    }
    Refresh();
}

void CDrivePanel::SaveCalibrationFields() {
    if (!ReadFields()) return;
    Bound().SetHysterese(hysterese_);
    for (size_t k = 0; k < coefficients_.size(); ++k) {
        Bound().SetCoefficient(editorWaveToSteps_, editorGrating_, k, coefficients_[k]);
    }
    Bound().SaveCalibration();
}

void CDrivePanel::LoadScanSettings() {
    const auto read = [&](const ScanSetting& setting) {
        return std::max(settings_.GetInt(setting.key, setting.fallback), setting.leastOnReading);
    };
    settings_.SetSection(last_scan::kSection);
    detectorSetting_ = read(variant_.detectorSetting);
    numScans_ = settings_.GetInt(last_scan::kNumScansKey, last_scan::kDefaultNumScans);
    channelSetting_ = read(variant_.channelSetting);
    scanSettingsLoaded_ = true;
}

void CDrivePanel::SaveScanSettings() {
    if (!scanSettingsLoaded_) return;
    settings_.WriteInt(last_scan::kNumScansKey, numScans_);
    settings_.WriteInt(variant_.detectorSetting.key, detectorSetting_);
    settings_.WriteInt(variant_.channelSetting.key, channelSetting_);
}

void CDrivePanel::StartScan() {
    if (!ReadFields()) return;
    SaveScanSettings();
    if (dummyReadout_) Bound().DummyReadout();
    Bound().ScanWithLastParameters();
}

void CDrivePanel::ShowAssistant() {
    // The assistant's close box may have taken its window.
    if (PrepareCalibration() && assistant_->Create(nullptr)) assistant_->Show();
}

void CDrivePanel::ToggleWidth() {
    expanded_ = !expanded_;
    ItemOf(IDC_TOGGLE_WIDTH).SetText(expanded_ ? "Calibration <<" : "Calibration >>");
    SetWidth(expanded_ ? fullWidth_ : narrowWidth_);
    ui::PumpMessages();
}

void CDrivePanel::Close() {
    if (ReadFields() || ui::Ask(Window(), "Do you want to abort anyway?", variant_.caption)) {
        Destroy();
    }
}
