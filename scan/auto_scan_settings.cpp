#include "scan/auto_scan_settings.h"

namespace {

constexpr char kCountKey[] = "MaxIntegratorCount";
constexpr char kLevelKey[] = "SaturationLevel";
constexpr char kNumScansKey[] = "NumScans";

}  // namespace

AutoScanSettings AutoScanSettings::Read(CIniHelper& settings) {
    constexpr AutoScanSettings kDefaults;
    return {settings.GetInt(kCountKey, kDefaults.maxIntegratorCount),
            settings.GetDouble(kLevelKey, kDefaults.saturationLevel),
            settings.GetInt(kNumScansKey, kDefaults.numScans)};
}

void AutoScanSettings::Write(CIniHelper& settings) const {
    settings.WriteInt(kCountKey, maxIntegratorCount);
    settings.WriteDouble(kLevelKey, saturationLevel);
    settings.WriteInt(kNumScansKey, numScans);
}
