#include "triax/shared/grating_drive.h"

#include "clib/host_spectrum.h"
#include "clib/number.h"
#include "clib/text.h"

using com::Call;

namespace {

constexpr double kMinExposure = 60.0;

}  // namespace

ui::SharedPanel<CGratingDrive> CGratingDrive::ControlDialog([] { Initialised = false; });

CGratingDrive::CGratingDrive(Calibration& calibration) : calibration_(calibration) {
    LoadCalibration();
}

bool CGratingDrive::Connect() {
    if (connected_) return true;
    if (!steppers_.Connect() || !ConnectAccessories()) return false;
    EndSwitchCode = steppers_.EndSwitchCode();
    InvalidPositionCode = steppers_.InvalidPositionCode();
    LoadCalibration();
    connected_ = true;
    return true;
}

long CGratingDrive::GetPosition() {
    return steppers_.Position(kMotor);
}

long CGratingDrive::GetMotorState() {
    return steppers_.MotorState(kMotor);
}

long CGratingDrive::GetCheckValueA() {
    return steppers_.CheckValueA(kMotor);
}

long CGratingDrive::GetCheckValueB() {
    return steppers_.CheckValueB(kMotor);
}

bool CGratingDrive::IsPositionKept() {
    if (GetCheckValueA() == 0) return false;
    const long b = GetCheckValueB();
    return b == GetCheckValueA();
}

bool CGratingDrive::MoveWithBacklash(long steps) {
    return steps == 0 || steppers_.MoveWithBacklash(kMotor, steps, GetHysterese());
}

bool CGratingDrive::IsPositionKnown() {
    return GetMotorState() != InvalidPositionCode;
}

bool CGratingDrive::KnowsPosition() {
    return Connect() && Initialised && IsPositionKnown();
}

double CGratingDrive::GetWavelength() {
    if (!KnowsPosition()) return kUnknown;
    return EvalPolynomial(calibration_.OfGrating(GratingInBeam()).Steps2Wave, GetPosition());
}

double CGratingDrive::GetDispersion() {
    if (!KnowsPosition()) return kUnknown;
    return EvalPolynomial(calibration_.OfGrating(GratingInBeam()).Dispersion, GetPosition());
}

void CGratingDrive::AnnounceWavelength(double nm) const {
    ShowStatus(text::Format("Setting wavelength %f...", nm));
}

bool CGratingDrive::MoveToWavelength(double nm) {
    // A move counted from a position that the server does not know would end anywhere.
    if (!IsPositionKnown()) return false;
    // Cut toward zero, so a negative target lies one step above the nearest.
    const std::optional<int> target =
        number::ToInt(EvalPolynomial(calibration_.OfGrating(GratingInBeam()).Wave2Steps, nm) + 0.5);
    if (!target) return false;
    const std::optional<int> steps = number::ToInt(static_cast<double>(*target) - GetPosition());
    if (!steps || !MoveWithBacklash(*steps)) return false;
    ShowStatus("Ready");
    return true;
}

double& CGratingDrive::Coefficient(bool waveToSteps, long grating, size_t index) {
    GratingPolynomials& polynomials = calibration_.OfGrating(grating);
    return (waveToSteps ? polynomials.Wave2Steps : polynomials.Steps2Wave).at(index);
}

double CGratingDrive::GetCoefficient(bool waveToSteps, long grating, size_t index) {
    return Coefficient(waveToSteps, grating, index);
}

void CGratingDrive::SetCoefficient(bool waveToSteps, long grating, size_t index, double value) {
    Coefficient(waveToSteps, grating, index) = value;
}

void CGratingDrive::SetDispersionCoefficient(long grating, size_t index, double value) {
    calibration_.OfGrating(grating).Dispersion.at(index) = value;
}

com::Ptr<IZephScan> CGratingDrive::Detector() {
    return com::Create<ZephScan, IZephScan>();
}

bool CGratingDrive::Scan(IDispatch* spectrum, int numScans, double exposure) {
    return exposure >= kMinExposure &&
           Call(Detector(), &IZephScan::Scan, spectrum, numScans, exposure) != 0;
}

double CGratingDrive::ScanSignalLevel(double exposure) {
    return Call(Detector(), &IZephScan::GetSignalLevel, exposure);
}

void CGratingDrive::DummyReadout() {
    ScanSignalLevel(kDummyReadoutExposure);
}

void CGratingDrive::ScanWithLastParameters() {
    CIniHelper settings;
    const last_scan::Parameters last = last_scan::Read(settings);
    const int maxOverrange = settings.GetInt(kMaxOverrangeKey, kDefaultMaxOverrange);
    const com::Ptr<ISpectrum> spectrum = ActiveSpectrum();
    const com::Ptr<IZephScan> detector = Detector();
    if (Call(detector, &IZephScan::get_MaxOverrangeChannels) != maxOverrange) {
        Call(detector, &IZephScan::put_MaxOverrangeChannels, maxOverrange);
    }
    Call(detector, &IZephScan::Scan, spectrum, last.numScans, last.exposureTime);
}
