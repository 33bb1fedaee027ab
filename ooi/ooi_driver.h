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
    // What a script gets when a serial or device type cannot be had because no copy of the driver
    // library can be bound to it: all slots are taken, or the copy does not load. The object then
    // stays as it was.
    static const HRESULT kNotBound;

    // Opens as far as it can.
    COOIDriver();

    bool IsLoaded() const { return binding_.IsLoaded(); }

    // False when the driver refuses the serial or no copy can be bound for it; the object keeps its
    // former serial either way.
    bool SetSerial(const std::string& serial);
    // The same for a script, which learns of the second case through kNotBound.
    void RequestSerial(const std::string& serial);
    // The driver's current spectrometer, which this object takes as its own.
    std::string GetSerial();
    bool IdentifyAll(DeviceTable& table);

    // Raises kNotBound when no copy can be bound for the type.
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

    enum class Outcome { kDone, kRefused, kNotBound };

    bool Open() { return binding_.Open(key_); }
    void Close() { binding_.Close(); }
    // Under key_.
    Outcome Rebind();
    // Back under the former key after a rebinding that failed; its former slot is taken again
    // when it is free.
    void ReturnTo(std::optional<size_t> formerSlot);
    void BriefNewCopy();
    Outcome ChangeSerial(const std::string& serial);

    std::string QueryDriverSerial();
    bool SetCurrentSerial();
    bool EnsureSerial();
    bool IsReady() { return EnsureSerial() && IsLoaded(); }
    void Configure(int type);
    void RestoreCooler();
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
    // The device types under which this object sent those two; nothing until it has. A spectrometer
    // of another type may have no cooler at all.
    std::optional<int> coolerEnabledFor_;
    std::optional<int> coolerSetPointFor_;
    SlotBinding binding_;
    std::unique_ptr<ScanProgress> progress_;  // of the last scan
};
