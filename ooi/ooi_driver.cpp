// COOIDriver: the choice of the spectrometer, and its settings.
#include "ooi/ooi_driver.h"

#include <utility>

#include "clib/host_spectrum.h"
#include "clib/scope_exit.h"

COOIDriver::COOIDriver() : settings_(last_scan::kSection) {
    Open();
}

// An instance of the library that is loaded anew knows nothing of what this object had chosen. It
// is told at once, or its own first choice would win at the next serial check.
bool COOIDriver::Rebind() {
    Close();
    if (!Open() || !SetCurrentSerial()) return false;
    if (key_.deviceType == deviceType_) Configure(deviceType_);
    return true;
}

bool COOIDriver::SetCurrentSerial() {
    if (!IsLoaded()) return false;
    const auto lock = binding_.Lock();
    return key_.serial.empty() || Driver().OOI_SetCurrentUSBSerialNumber(key_.serial.c_str()) != 0;
}

bool COOIDriver::SetSerial(const std::string& serial) {
    if (!IsLoaded()) return false;
    const std::string former = std::exchange(key_.serial, serial);
    if (binding_.Key() == key_ ? SetCurrentSerial() : Rebind()) return true;
    key_.serial = former;
    if (IsLoaded() && binding_.Key() != key_) Rebind();
    return false;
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

// The spectrometer that the driver reports as current wins. That may rebind this object, and so
// leave it not loaded.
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
    // When the type is not taken, this object must not stay among the users of that type.
    const ScopeExit settleKey([this] {
        key_.deviceType = deviceType_;
        if (IsLoaded() && binding_.Key() != key_) Rebind();
    });
    if (known) key_.deviceType = type;
    // An unknown type changes no key, and loading anew would only lose the library's state.
    if (type != deviceType_ && (known || !IsLoaded())) Rebind();
    if (!IsReady() || !known) return;
    Configure(type);
    deviceType_ = type;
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
}

void COOIDriver::SetTECSetPoint(double temperature) {
    if (!IsReady()) return;
    const auto lock = binding_.Lock();
    Driver().QE65000_SetTECSetPoint(temperature);
    coolerSetPoint_ = temperature;
}

double COOIDriver::GetTECTemperature() {
    if (!IsReady()) return 0.0;
    const auto lock = binding_.Lock();
    return Driver().QE65000_GetTECTemperature();
}
