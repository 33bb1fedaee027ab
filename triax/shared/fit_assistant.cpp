#include "triax/shared/fit_assistant.h"

#include <cmath>

#include "clib/host_spectrum.h"
#include "clib/number.h"
#include "clib/text.h"
#include "clib/ui/file_dialog.h"
#include "triax/shared/calibration_fit.h"
#include "triax/shared/data_sheet.h"
#include "triax/shared/resource.h"

namespace {

constexpr int kMaxNumScans = 1000;
constexpr int kFirstMoveBy = 100;
constexpr int kFirstDetectorSetting = 1000;
constexpr char kNoWavelength[] = "0";
constexpr char kWaveCountKey[] = "WaveCount";

constexpr char kInvalidWavelength[] =
    "You have to enter a valid wavelength in order to add the current measurement to the "
    "calibration list!";
constexpr char kNoSpectrum[] =
    "You have to select a spectrum and place its marker on a peak in order to add the current "
    "measurement to the calibration list!";
constexpr char kUnknownPosition[] =
    "The motor position is unknown!\nYou have to initialize the spectrograph in order to add the "
    "current measurement to the calibration list!";

std::string WavelengthKey(int number) {
    return text::Format("Wavelength%d", number);
}

std::string WavelengthText(double wavelength) {
    return text::Format("%f", wavelength);
}

std::string Formula(const Cubic& c) {
    return text::Format("%gx^3+%gx^2+%gx+%g", c[3], c[2], c[1], c[0]);
}

std::string FitReport(const GratingPolynomials& polynomials) {
    return "\nWavelength To Steps: " + Formula(polynomials.Wave2Steps) +
           "\nSteps To Wavelength: " + Formula(polynomials.Steps2Wave) +
           "\n\nThe coefficients have been stored in the calibration file.";
}

std::optional<std::string> ChooseSheet(HWND owner, bool save) {
    return ui::ChooseFile(owner,
                          {.save = save,
                           .filter = "ASCII Data Sheets (*.asc;*.txt;*.csv)|*.asc;*.txt;*.csv||",
                           .defaultExtension = ".txt"});
}

}  // namespace

CFitAssistant::CFitAssistant(const AssistantVariant& variant)
    : Dialog(variant.templateId), variant_(variant) {}

CGratingDrive& CFitAssistant::Drive() const {
    drive_->Connect();
    return *drive_;
}

MeasurementTable CFitAssistant::Table() const {
    return MeasurementTable(ItemOf(IDC_MEASUREMENTS));
}

void CFitAssistant::Exchange(ui::Fields& fields) {
    fields.Number(IDC_DETECTOR_SETTING, detectorSetting_, variant_.detectorSettingRange);
    fields.Number(IDC_NUM_SCANS, numScans_, {1, kMaxNumScans});
    fields.Number(IDC_MOVE_BY, moveBy_);
    fields.Text(IDC_PEAK_WAVELENGTH, wavelengthText_);
}

void CFitAssistant::OnInitDialog() {
    settings_.SetSection(variant_.section);
    ListRememberedWavelengths();
    Table().SetUpColumns();
    moveBy_ = kFirstMoveBy;
    numScans_ = 1;
    detectorSetting_ = kFirstDetectorSetting;
    wavelengthText_ = kNoWavelength;
    WriteFields();
    ShowPosition();
}

void CFitAssistant::OnClick(int id) {
    switch (id) {
        case IDC_FORWARD:
            return MoveForward();
        case IDC_BACKWARD:
            return MoveBackward();
        case IDC_SCAN:
            return ScanSpectrum();
        case IDC_ADD:
            return AddMeasurement();
        case IDC_DELETE:
            return DeleteMeasurement();
        case IDC_CLEAR:
            return ClearMeasurements();
        case IDC_LOAD:
            return LoadSheet();
        case IDC_SAVE:
            return SaveSheet();
    }
}

void CFitAssistant::OnActivate(bool active) {
    if (active) ShowPosition();
}

// The panel makes this window at its start, and has to open without a stepper server too.
void CFitAssistant::ShowPosition() {
    ItemOf(IDC_POSITION)
        .SetText(drive_->Connect() ? text::Format("%ld", drive_->GetPosition()) : "");
}

void CFitAssistant::Move(int direction) {
    if (!ReadFields()) return;
    const std::optional<int> steps = number::ToInt(static_cast<double>(moveBy_) * direction);
    if (steps) Drive().MoveWithBacklash(*steps);
    ShowPosition();
}

void CFitAssistant::ScanSpectrum() {
    if (ReadFields()) Record(ActiveSpectrum(), numScans_, detectorSetting_);
}

void CFitAssistant::AddMeasurement() {
    if (!ReadFields()) return;
    const double wavelength = number::TypedDouble(wavelengthText_);
    if (wavelength <= 0.0 || !std::isfinite(wavelength)) {
        return ui::ShowError(Window(), kInvalidWavelength, variant_.addCaption);
    }
    // A row with a position that the server does not know would bend every later wavelength.
    CGratingDrive& drive = Drive();
    if (!drive.IsPositionKnown()) {
        return ui::ShowError(Window(), kUnknownPosition, variant_.addCaption);
    }
    const long position = drive.GetPosition();
    const com::Ptr<ISpectrum> spectrum = ActiveSpectrum();
    if (!spectrum) return ui::ShowError(Window(), kNoSpectrum, variant_.addCaption);
    const int channel = number::ClampToInt(com::Call(spectrum, &ISpectrum::get_MarkerChannel));

    Table().Select(Table().Append(
        {text::Format("%ld", position), text::Format("%d", channel), WavelengthText(wavelength)}));
    Remember(wavelength);
    wavelengthText_ = kNoWavelength;
    WriteFields();
}

void CFitAssistant::ListRememberedWavelengths() {
    for (int index = 0, count = settings_.GetInt(kWaveCountKey, 0); index < count; ++index) {
        const double wavelength = settings_.GetDouble(WavelengthKey(index + 1), 0.0);
        ComboOf(IDC_PEAK_WAVELENGTH).Add(text::Format("%.2f", wavelength));
    }
}

void CFitAssistant::Remember(double wavelength) {
    const ui::ComboBox list = ComboOf(IDC_PEAK_WAVELENGTH);
    if (list.FindPrefix(WavelengthText(wavelength)) >= 0) return;
    list.Add(WavelengthText(wavelength));
    const int count = number::ClampToInt(settings_.GetInt(kWaveCountKey, 0) + 1.0);
    settings_.WriteInt(kWaveCountKey, count);
    settings_.WriteDouble(WavelengthKey(count), wavelength);
}

void CFitAssistant::DeleteMeasurement() {
    const std::optional<int> row = Table().SelectedRow();
    if (row && ui::Ask(Window(), "Do you really want to delete the selected measurement?",
                       variant_.caption)) {
        Table().Remove(*row);
    }
}

void CFitAssistant::ClearMeasurements() {
    if (ui::Ask(Window(), "Dou you really want to clear all reference points?", variant_.caption)) {
        Table().Clear();
    }
}

void CFitAssistant::LoadSheet() {
    const std::optional<std::string> path = ChooseSheet(Window(), false);
    if (!path) return;
    const auto rows = ReadDataSheet(*path);
    if (!rows) return ui::ShowError(Window(), "Unable to open file!", variant_.sheetCaption);
    Table().Clear();
    for (const MeasurementTexts& row : *rows) Table().Append(row);
}

void CFitAssistant::SaveSheet() {
    const std::optional<std::string> path = ChooseSheet(Window(), true);
    if (path && !WriteDataSheet(*path, Table().Texts())) {
        ui::ShowError(Window(), "Unable to create file!", variant_.sheetCaption);
    }
}

void CFitAssistant::OnOK() {
    const ZephMath math;
    const std::optional<long> grating = GratingToCalibrate();
    if (!grating) return;
    const auto fit = FitCalibration(Table().Values(), math);
    if (const auto* failure = std::get_if<FitFailure>(&fit)) {
        return ui::ShowError(Window(), failure->message, variant_.caption);
    }
    const auto& polynomials = std::get<GratingPolynomials>(fit);
    Store(*grating, polynomials);
    ui::ShowMessage(Window(), SuccessHeadline(*grating) + FitReport(polynomials), variant_.caption,
                    MB_OK);
    Hide();
}

void CFitAssistant::Store(long grating, const GratingPolynomials& polynomials) {
    CGratingDrive& drive = Drive();
    for (size_t k = 0; k < polynomials.Dispersion.size(); ++k) {
        drive.SetDispersionCoefficient(grating, k, polynomials.Dispersion[k]);
    }
    for (size_t k = 0; k < polynomials.Steps2Wave.size(); ++k) {
        drive.SetCoefficient(false, grating, k, polynomials.Steps2Wave[k]);
        drive.SetCoefficient(true, grating, k, polynomials.Wave2Steps[k]);
    }
    drive.SaveCalibration();
}
