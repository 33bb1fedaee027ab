#include "telescope/opt_config_dialog.h"

#include <cmath>

#include "clib/number.h"
#include "telescope/optimize_settings.h"
#include "telescope/resource.h"

using namespace optimize_keys;

namespace {

constexpr int kMinExposureTime = 60;  // ms
constexpr double kPercent = 100.0;

constexpr std::array kRowSteps{IDC_STEPS_1, IDC_STEPS_2, IDC_STEPS_3};
constexpr std::array kRowLists{IDC_STEPPER_1, IDC_STEPPER_2, IDC_STEPPER_3};

}  // namespace

COptConfigDlg::COptConfigDlg() : Dialog(IDD_OPT_CONFIG) {}

void COptConfigDlg::Exchange(ui::Fields& fields) {
    constexpr ui::Range kFromZero{0, ui::kFieldLimit};
    constexpr ui::Range kFromOne{1, ui::kFieldLimit};
    fields.Number(IDC_EXPOSURE_TIME, exposureTime_, {kMinExposureTime, ui::kFieldLimit});
    fields.Number(IDC_MIN_LEVEL, minLevel_, kFromZero);
    fields.Number(IDC_CIRCLES, circles_, kFromOne);
    fields.Number(IDC_SLICES, slices_, kFromOne);
    fields.Number(IDC_RADIUS_STEP, radiusStep_, kFromOne);
    for (int row = 0; row < kRows; ++row) fields.Number(kRowSteps[row], steps_[row], kFromZero);
    fields.Number(IDC_INCREASE, increase_, kFromZero);
}

void COptConfigDlg::OnInitDialog() {
    FillStepperLists();
    settings_.SetSection(kSection);
    LoadGlobalSettings();
    const int stepperCount = Read(settings_, kStepperCount);
    LoadRows(stepperCount);
    LoadRadialSettings();
    ChooseStrategy(stepperCount <= 0);
    WriteFields();
    SetForegroundWindow(Window());
}

void COptConfigDlg::OnClick(int id) {
    if (id == IDC_RADIAL || id == IDC_LINEAR) ChooseStrategy(id == IDC_RADIAL);
}

void COptConfigDlg::OnOK() {
    if (!ReadFields()) return;
    if (ItemOf(IDC_RADIAL).IsChecked()) {
        StoreRadialSettings();
    } else {
        StoreRows();
    }
    StoreGlobalSettings();
    OptimizeSettings.EndOverrides();
    End(IDOK);
}

void COptConfigDlg::FillStepperLists() {
    settings_.SetSection("Steppers");
    const int count = settings_.GetInt("NSteppers", 0);
    for (int index = 0; index < count; ++index) {
        const std::string name = settings_.GetText(text::Format("Name%d", index + 1), "");
        for (const int id : kRowLists) ComboOf(id).Add(name);
        for (const int id : {IDC_X_STEPPER, IDC_Y_STEPPER}) ComboOf(id).Add(name);
    }
}

void COptConfigDlg::SelectStepper(int listId, const std::string& name) {
    if (name.empty()) return;  // every entry begins with that
    const ui::ComboBox list = ComboOf(listId);
    const int equal = list.FindExact(name);
    list.Select(equal >= 0 ? equal : list.FindPrefix(name));
}

void COptConfigDlg::ChooseStrategy(bool radial) {
    ItemOf(IDC_RADIAL).SetChecked(radial);
    ItemOf(IDC_LINEAR).SetChecked(!radial);
    for (const int id : {IDC_CIRCLES, IDC_SLICES, IDC_RADIUS_STEP, IDC_X_STEPPER, IDC_Y_STEPPER}) {
        ItemOf(id).Enable(radial);
    }
    for (const int id : kRowSteps) ItemOf(id).Enable(!radial);
    for (const int id : kRowLists) ItemOf(id).Enable(!radial);
}

void COptConfigDlg::LoadGlobalSettings() {
    exposureTime_ = Read(settings_, kExposureTime);
    minLevel_ = Read(settings_, kMinLevel);
    increase_ = number::ClampToInt(std::round(Read(settings_, kThreshold) * kPercent));
}

void COptConfigDlg::LoadRadialSettings() {
    radiusStep_ = Read(settings_, kRadiusStep);
    slices_ = Read(settings_, kSlices);
    circles_ = Read(settings_, kCircles);
    // With the optimiser's own defaults, or OK would replace the steppers in use by none.
    SelectStepper(IDC_X_STEPPER, Read(settings_, kXStepper));
    SelectStepper(IDC_Y_STEPPER, Read(settings_, kYStepper));
}

void COptConfigDlg::LoadRows(int stepperCount) {
    for (int row = 0; row < kRows && row < stepperCount; ++row) {
        SelectStepper(kRowLists[row], settings_.GetText(StepperName(row + 1), ""));
        steps_[row] = settings_.GetInt(StepWidth(row + 1), kDefaultStepWidth);
    }
}

void COptConfigDlg::StoreGlobalSettings() {
    settings_.WriteInt(kExposureTime.name, exposureTime_);
    settings_.WriteInt(kMinLevel.name, minLevel_);
    settings_.WriteDouble(kThreshold.name, increase_ / kPercent);
}

void COptConfigDlg::StoreRadialSettings() {
    settings_.WriteInt(kStepperCount.name, 0);
    settings_.WriteInt(kRadiusStep.name, radiusStep_);
    settings_.WriteInt(kSlices.name, slices_);
    settings_.WriteInt(kCircles.name, circles_);
    settings_.WriteString(kXStepper.name, ItemOf(IDC_X_STEPPER).Text());
    settings_.WriteString(kYStepper.name, ItemOf(IDC_Y_STEPPER).Text());
}

void COptConfigDlg::StoreRows() {
    int count = 0;
    for (int row = 0; row < kRows; ++row) {
        if (steps_[row] <= 0) continue;
        ++count;
        settings_.WriteString(StepperName(count), ItemOf(kRowLists[row]).Text());
        settings_.WriteInt(StepWidth(count), steps_[row]);
    }
    settings_.WriteInt(kStepperCount.name, count);
}
