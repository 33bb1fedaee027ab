#pragma once

#include <memory>
#include <optional>
#include <string>

#include "clib/ini_helper.h"
#include "ooi/scan.h"
#include "ooi/scan_progress.h"
#include "ooi/slot_binding.h"

// One user's spectrometer. While the driver library is not loaded, nothing reaches it: the setters
// store nothing, and the scans fail.
class COOIDriver {
public:
    static constexpr int kNoDeviceType = -1;

    // Opens as far as it can.
    COOIDriver();

    bool IsLoaded() const { return binding_.IsLoaded(); }

    bool SetSerial(const std::string& serial);
    // The driver's current spectrometer, which this object takes as its own.
    std::string GetSerial();
    bool IdentifyAll(DeviceTable& table);

    void SetDeviceType(int type);
    int GetDeviceType() const { return deviceType_; }

    bool SetStrobeEnable(bool on);
    bool GetStrobeEnable() const { return strobe_; }

    void SetEnableChannel(unsigned channel, bool on);
    bool GetEnableChannel(unsigned channel) const;

    void SetTECEnable(bool on);
    bool GetTECEnable() const { return coolerEnabled_; }
    void SetTECSetPoint(double temperature);
    double GetTECSetPoint() const { return coolerSetPoint_; }
    double GetTECTemperature();

    // False leaves the spectrum untouched. Exposure times are in ms.
    bool ScanToSpectrum(IDispatch* target, int numScans, double exposureTime,
                        double* signalLevel = nullptr);

    // These record into the host's active spectrum.
    bool ScanWithLastParameters();
    double ScanSignalLevel(double exposureTime);
    bool DummyReadout();

private:
    const EntryPoints& Driver() const { return binding_.Driver(); }

    bool Open() { return binding_.Open(key_); }
    void Close() { binding_.Close(); }
    bool Rebind();

    std::string QueryDriverSerial();
    bool SetCurrentSerial();
    bool EnsureSerial();
    bool IsReady() { return EnsureSerial() && IsLoaded(); }
    void Configure(int type);
    void SendStrobe();

    std::optional<ChannelBuffers> ScanWithProgress(const ScanRequest& request);
    bool DoScan(OOIScanRecord& record);

    CIniHelper settings_;
    SlotKey key_{"", kNoDeviceType};  // its type is ahead of deviceType_ only within SetDeviceType
    int deviceType_ = kNoDeviceType;
    bool strobe_ = false;
    ChannelEnables channels_{true, false, false, false};
    bool coolerEnabled_ = true;
    double coolerSetPoint_ = 0.0;
    SlotBinding binding_;
    std::unique_ptr<ScanProgress> progress_;  // of the last scan
};
