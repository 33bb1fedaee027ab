#include "kvr/kvr.h"

#include "clib/number.h"
#include "kvr/kvr_control.h"

using com::Call;

namespace {

Calibration KVRCalibration("QLX", {""});

}  // namespace

CKVR::CKVR() : CGratingDrive(KVRCalibration) {}

bool CKVR::ShowSpectrograph() {
    Connect();
    return panel_.Show<CKVRControl>() != nullptr;
}

bool CKVR::Initialise() {
    if (!Connect()) return false;
    if (!Initialised && !IsPositionKept()) {
        ZeroOffset = 0;
        if (!ZeroAtHome()) return false;
    }
    Initialised = true;
    return true;
}

bool CKVR::ZeroAtHome() {
    if (!steppers_.ReferenceRun(kMotor)) return false;
    ZeroOffset = CGratingDrive::GetPosition();
    return true;
}

long CKVR::FromZero(long rawPosition) {
    const std::optional<int> position =
        number::ToInt(static_cast<double>(rawPosition) - ZeroOffset);
    if (!position) com::Raise(DISP_E_OVERFLOW);
    return *position;
}

long CKVR::GetPosition() {
    return FromZero(CGratingDrive::GetPosition());
}

// Every state but the two codes is a position. The codes pass as they are, whatever the server
// has chosen for them: one shifted like a position could pass for a known one.
long CKVR::GetMotorState() {
    const long state = CGratingDrive::GetMotorState();
    return state == EndSwitchCode || state == InvalidPositionCode ? state : FromZero(state);
}

// Unlike the wavelength, this does not make a new object connect.
double CKVR::GetDispersion() {
    return IsConnected() ? CGratingDrive::GetDispersion() : kUnknown;
}

bool CKVR::SetWavelength(double nm) {
    if (!Initialise()) return false;
    AnnounceWavelength(nm);
    return MoveToWavelength(nm);
}

long CKVR::GetGain() {
    return Call(Detector(), &IZephScan::get_Gain);
}

void CKVR::SetGain(long gain) {
    Call(Detector(), &IZephScan::put_Gain, gain);
}

long CKVR::GetNumChannels() {
    return Call(Detector(), &IZephScan::get_NumChannels);
}

void CKVR::SetNumChannels(long count) {
    Call(Detector(), &IZephScan::put_NumChannels, count);
}
