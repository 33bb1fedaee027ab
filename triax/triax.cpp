#include "triax/triax.h"

#include <source_location>

#include "clib/message_log.h"
#include "clib/module_dir.h"
#include "clib/scope_exit.h"
#include "clib/text.h"
#include "triax/triax_control.h"

namespace {

constexpr char kName[] = "Triax";
constexpr char kLastGratingKey[] = "LastGrating";
constexpr int kEndSwitchBit = 10;
constexpr int kMaxTurns = 2 * CTriax::kGratingCount;
constexpr int kMaxSearchPasses = 32;

// Distances in steps.
constexpr long kStroke = 21000;
constexpr long kStartToGratingOneTest = -4000;
constexpr long kStartToSearch = -14800;
constexpr long kProbe = 800;
constexpr long kRetreat = -1200;
constexpr long kOffSensor = 100;
constexpr long kConfirmation = 1000;
constexpr long kReferenceToRest = 4000;

constexpr char kSensorStuck[] =
    "Reference position not found!\nMaximum number of search iterations reached (32)!\n"
    "Seems like the reference position sensor doesn't react anymore.";
constexpr char kSensorMisplaced[] = "No reference position found!";
constexpr char kSensorUnstable[] =
    "Search for valid reference position faild!\n"
    "Seems like the reference position sensor is unstable.";

Calibration TriaxCalibration(kName, {"Grating1", "Grating2", "Grating3"});
const CLogScope LogScope("CTriax", kName, __LINE__);

void Log(const char* progress, std::source_location caller = std::source_location::current()) {
    LogScope.Info(static_cast<int>(caller.line()), kName, "%s", progress);
}

void ShowTrouble(const std::string& message) {
    ui::ShowError(nullptr, message, kName);
}

}  // namespace

CTriax::CTriax() : CGratingDrive(TriaxCalibration) {
    SetLogFile(GetModuleDir() + "triax.log", true);
    LogOutput = kLogToFile;
    LogBoxErrorsOnly = false;
}

bool CTriax::ConnectAccessories() {
    port_ = com::TryCreate<ZephPort, IZephPort>();
    return static_cast<bool>(port_);
}

bool CTriax::ShowSpectrograph() {
    Connect();
    return panel_.Show<CTriaxControl>() != nullptr;
}

bool CTriax::Initialise() {
    if (!Connect()) return false;
    if (Initialised || RecallGrating()) return true;

    ShowStatus("Starting initialization...");
    if (!FindGratingOne()) {
        ShowTrouble("No grating found!");
        return false;
    }
    CurrentGrating = 1;
    if (!Reference()) return false;
    ShowStatus("Ready");
    return true;
}

bool CTriax::RecallGrating() {
    if (!IsPositionKept()) return false;
    CurrentGrating = settings_.GetInt(kLastGratingKey, kNoGrating);
    Initialised = IsGrating(CurrentGrating);
    return Initialised;
}

void CTriax::StoreGrating(long grating) {
    settings_.WriteInt(kLastGratingKey, grating);
}

bool CTriax::FindGratingOne() {
    // These turns count from an unknown grating, so no later start may trust what they store.
    const ScopeExit forget([&] { StoreGrating(kNoGrating); });
    Log("Moving to start position...");
    MoveToStart();
    Log("Searching for first grating...");
    for (int attempt = 0; attempt < kGratingCount; ++attempt) {
        Log("Setting end switch bit...");
        SetEndSwitchBit();
        Log("Moving to test position...");
        MoveSteps(kStartToGratingOneTest);
        Log("Testing for grating one...");
        if (IsSensorActive()) {
            Log("Clearing end switch bit. Grating one found!");
            ClearEndSwitchBit();
            return true;
        }
        NextGrating();
    }
    return false;
}

long CTriax::GetGrating() {
    return Connect() && Initialised ? CurrentGrating : kNoGrating;
}

bool CTriax::SetGrating(long grating) {
    if (!Initialise()) return false;
    ShowStatus(text::Format("Setting grating %ld...", grating));
    if (!IsGrating(grating)) return Reference();
    return grating == CurrentGrating || (TurnTo(grating) && Reference());
}

bool CTriax::TurnTo(long grating) {
    // A turn that breaks off leaves the turret between two gratings.
    Initialised = false;
    const ScopeExit forget([&] { StoreGrating(kNoGrating); });
    for (int turns = 0; turns < kMaxTurns && CurrentGrating != grating; ++turns) NextGrating();
    if (CurrentGrating == grating) return true;
    ShowTrouble(text::Format("Grating %ld not found!", grating));
    return false;
}

bool CTriax::SetWavelength(double nm) {
    if (!Initialised || !Initialise()) return false;
    AnnounceWavelength(nm);
    ClearEndSwitchBit();
    return MoveToWavelength(nm);
}

void CTriax::MoveToStart() {
    Log("Clearing end switch bit...");
    ClearEndSwitchBit();
    Log("Moving 21000 steps...");
    MoveSteps(kStroke);
}

void CTriax::NextGrating() {
    Log("Clearing end switch bit...");
    ClearEndSwitchBit();
    Log("Moving -21000 steps...");
    MoveSteps(-kStroke);
    Log("Moving 21000 steps...");
    MoveSteps(kStroke);
    CurrentGrating = CurrentGrating < kGratingCount ? CurrentGrating + 1 : 1;
    StoreGrating(CurrentGrating);
}

// Without its reference the turret has no wavelength, now or at the next start. It is forgotten
// first, since a search can also end in an error, or with the host ended while its message stands.
bool CTriax::Reference() {
    Initialised = false;
    StoreGrating(kNoGrating);
    if (!SearchReference()) return false;
    StoreGrating(CurrentGrating);
    Initialised = true;
    return true;
}

// Works downward, probing upward in each pass, so that the sensor is always met from below. It
// counts as the reference once it has been left and met a second time.
bool CTriax::SearchReference() {
    MoveToStart();
    MoveSteps(kStartToSearch);
    bool confirmed = false;
    for (int pass = 1; !confirmed; ++pass) {
        if (MoveToSensor(kProbe)) {
            if (!LeaveSensor()) return FailSearch(kSensorStuck);
            MoveFreely(-kConfirmation);
            confirmed = MoveToSensor(kConfirmation);
        } else {
            MoveFreely(kRetreat);
            if (IsSensorActive()) return FailSearch(kSensorMisplaced);
        }
        if (pass > kMaxSearchPasses) return FailSearch(kSensorUnstable);
    }
    ClearEndSwitchBit();
    MoveWithBacklash(kReferenceToRest);
    return true;
}

bool CTriax::LeaveSensor() {
    for (int pass = 1;; ++pass) {
        MoveFreely(kOffSensor);
        SetEndSwitchBit();
        MoveSteps(kProbe - kOffSensor);
        if (pass > kMaxSearchPasses) return false;
        if (!IsSensorActive()) return true;
    }
}

bool CTriax::FailSearch(const char* message) {
    ShowTrouble(message);
    ShowStatus("Triax reference position faild!");
    return false;
}

// The result is not looked at, since these moves may well end early, at a stop or at the sensor.
void CTriax::MoveSteps(long steps) {
    if (steps != 0) steppers_.MoveBy(kMotor, steps);
}

void CTriax::MoveFreely(long steps) {
    ClearEndSwitchBit();
    MoveSteps(steps);
}

bool CTriax::MoveToSensor(long steps) {
    SetEndSwitchBit();
    MoveSteps(steps);
    return IsSensorActive();
}

bool CTriax::IsSensorActive() {
    return GetMotorState() == EndSwitchCode;
}

void CTriax::SetEndSwitchBit() {
    port_->put_Bit(kEndSwitchBit, 1);
}

void CTriax::ClearEndSwitchBit() {
    port_->put_Bit(kEndSwitchBit, 0);
}
