// Where the auto-scan dialog keeps its parameters, for AutoScanWithLastParameters.
#pragma once

#include "clib/ini_helper.h"

struct AutoScanSettings {
    static constexpr char kSection[] = "AutoScan";

    // The helper is set to the section above.
    static AutoScanSettings Read(CIniHelper& settings);
    void Write(CIniHelper& settings) const;

    int maxIntegratorCount = 65536;
    double saturationLevel = 50.0;
    int numScans = 1;
};
