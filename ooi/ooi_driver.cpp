// COOIDriver: the choice of the spectrometer, and its settings.
#include "ooi/ooi_driver.h"

#include "clib/com/error.h"
#include "clib/host_spectrum.h"

const HRESULT COOIDriver::kNotBound = HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_AVAILABLE);

namespace {

// Runs a change, and then the settling that brings the object back where it belongs, also when the
// change raises. Unlike a scope guard's, a failure of the settling is not dropped: the object has
// then lost its driver, and the caller must not be told that all went well. When both fail, the
// change's failure is the one that the caller hears of.
template <class Change, class Settle>
void ChangeThenSettle(Change change, Settle settle) {
    try {
        change();
    } catch (...) {
        try {
            settle();
        } catch (...) {
        }
        throw;
    }
    settle();
}

}  // namespace

COOIDriver::COOIDriver() : settings_(last_scan::kSection) {
    Open();
}

COOIDriver::Outcome COOIDriver::Rebind() {
    Close();
    if (!Open()) return Outcome::kNotBound;
    if (!SetCurrentSerial()) return Outcome::kRefused;
    BriefNewCopy();
    return Outcome::kDone;
}

// The other users of a copy that stayed loaded have set it up as they need it, and it already has
// this key's serial: it is sent nothing, or their cooler and configuration would be overwritten.
void COOIDriver::ReturnTo(std::optional<size_t> formerSlot) {
    Close();
    if (!binding_.Open(key_, formerSlot) || !binding_.LoadedAnew()) return;
    if (SetCurrentSerial()) BriefNewCopy();
}

// An instance of the library that is loaded anew knows nothing of what this object had chosen. It
// is told at once, or its own first choice would win at the next serial check. One that others
// kept loaded has their settings, which stay.
void COOIDriver::BriefNewCopy() {
    if (!binding_.LoadedAnew() || key_.deviceType != deviceType_) return;
    Configure(deviceType_);
    RestoreCooler();
}

bool COOIDriver::SetCurrentSerial() {
    if (!IsLoaded()) return false;
    const auto lock = binding_.Lock();
    return key_.serial.empty() || Driver().OOI_SetCurrentUSBSerialNumber(key_.serial.c_str()) != 0;
}

COOIDriver::Outcome COOIDriver::ChangeSerial(const std::string& serial) {
    if (!IsLoaded()) return Outcome::kRefused;
    const SlotKey former = key_;
    const std::optional<size_t> formerSlot = binding_.LoadedSlot();
    key_.serial = serial;
    // Unless the new serial is taken, the object goes back to its former key, and to the copy that
    // it had loaded.
    Outcome outcome = Outcome::kRefused;
    ChangeThenSettle(
        [&] {
            if (binding_.Key() == key_) {
                outcome = SetCurrentSerial() ? Outcome::kDone : Outcome::kRefused;
            } else {
                outcome = Rebind();
            }
        },
        [&] {
            if (outcome == Outcome::kDone) return;
            key_ = former;
            if (!IsLoaded() || binding_.Key() != key_) ReturnTo(formerSlot);
        });
    return outcome;
}

bool COOIDriver::SetSerial(const std::string& serial) {
    return ChangeSerial(serial) == Outcome::kDone;
}

void COOIDriver::RequestSerial(const std::string& serial) {
    if (ChangeSerial(serial) == Outcome::kNotBound) com::Raise(kNotBound);
}

std::string COOIDriver::QueryDriverSerial() {
    SerialBuffer buffer{};
    Driver().OOI_GetCurrentUSBSerialNumber(buffer.data());
    return SerialIn(buffer);
}

std::string COOIDriver::GetSerial() {
    if (!IsLoaded()) return "";
    const auto lock = binding_.Lock();
    const std::string current = QueryDriverSerial();
    if (current != key_.serial) SetSerial(current);
    return current;
}

// The spectrometer that the driver reports as current wins. That may move this object to another
// slot; when none can be had, it stays where it is and this gives false.
bool COOIDriver::EnsureSerial() {
    if (!IsLoaded()) return true;
    const auto lock = binding_.Lock();
    const std::string current = QueryDriverSerial();
    return current != key_.serial ? SetSerial(current) : SetCurrentSerial();
}

bool COOIDriver::IdentifyAll(DeviceTable& table) {
    if (!IsLoaded()) return false;
    const auto lock = binding_.Lock();
    Driver().OOI_IdentifyAllUSB2000(table.data());
    return true;
}

void COOIDriver::Configure(int type) {
    const std::optional<Configuration> configuration = ConfigurationOf(type);
    if (!configuration) return;
    const auto lock = binding_.Lock();
    Driver().OOI_Config(configuration->first, configuration->second, 0, 0);
}

void COOIDriver::SetDeviceType(int type) {
    const bool known = ConfigurationOf(type).has_value();
    const std::optional<size_t> formerSlot = binding_.LoadedSlot();
    // Unless the type is taken, this object goes back to the users of its former type, and to the
    // copy that it had loaded. An object that is not loaded tries once more under its key.
    bool notBound = false;
    ChangeThenSettle(
        [&] {
            // An unknown type changes no key, and loading anew would only lose the library's state.
            const bool rebinds = known && type != deviceType_;
            if (known) key_.deviceType = type;
            // Only an object that had a driver loses something here; one without stays as it is.
            notBound = rebinds && Rebind() == Outcome::kNotBound && formerSlot;
            if (notBound || !IsReady() || !known) return;
            Configure(type);
            deviceType_ = type;
            if (rebinds && binding_.LoadedAnew()) RestoreCooler();
        },
        [&] {
            key_.deviceType = deviceType_;
            if (!IsLoaded() || binding_.Key() != key_) ReturnTo(formerSlot);
        });
    if (notBound) com::Raise(kNotBound);
}

// Only what this object has itself sent, so that a cooler that nobody asked for stays as it is.
void COOIDriver::RestoreCooler() {
    const auto lock = binding_.Lock();
    if (coolerSetPointFor_ == deviceType_) Driver().QE65000_SetTECSetPoint(coolerSetPoint_);
    if (coolerEnabledFor_ == deviceType_) Driver().QE65000_SetTECEnable(coolerEnabled_);
}

void COOIDriver::SendStrobe() {
    const auto lock = binding_.Lock();
    Driver().OOI_StrobeEnable(strobe_);
}

bool COOIDriver::SetStrobeEnable(bool on) {
    if (!IsReady()) return false;
    strobe_ = on;
    SendStrobe();
    return true;
}

void COOIDriver::SetEnableChannel(unsigned channel, bool on) {
    if (channel < kChannelCount) channels_[channel] = on;
}

bool COOIDriver::GetEnableChannel(unsigned channel) const {
    return channel < kChannelCount && channels_[channel];
}

void COOIDriver::SetTECEnable(bool on) {
    if (!IsReady()) return;
    const auto lock = binding_.Lock();
    Driver().QE65000_SetTECEnable(on);
    coolerEnabled_ = on;
    coolerEnabledFor_ = deviceType_;
}

void COOIDriver::SetTECSetPoint(double temperature) {
    if (!IsReady()) return;
    const auto lock = binding_.Lock();
    Driver().QE65000_SetTECSetPoint(temperature);
    coolerSetPoint_ = temperature;
    coolerSetPointFor_ = deviceType_;
}

double COOIDriver::GetTECTemperature() {
    if (!IsReady()) return 0.0;
    const auto lock = binding_.Lock();
    return Driver().QE65000_GetTECTemperature();
}
