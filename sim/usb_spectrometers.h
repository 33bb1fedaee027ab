// The simulated USB spectrometers. They are reached through the stand-in driver library of
// sim/usb_driver/, whose calls go into the journal under the name of the file that it was loaded
// from: "OOIDrv32_1.StrobeEnable(0)".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sim/api.h"

namespace sim {

struct Spectrometer {
    std::string serial;
    short pixelCount = 0;
    // The mean of the scans, for an exposure in ms.
    std::function<float(int channel, int pixel, int exposure)> sample;
};

// At first "SIM-A" with 2048 pixels and "SIM-B" with 1024, each lit by one line of its own.
SIM_API std::vector<Spectrometer> AttachedSpectrometers();
SIM_API void AttachSpectrometers(const std::vector<Spectrometer>& spectrometers);

// Copies the stand-in driver library into the host's folder, unless that has a driver already.
SIM_API void InstallUsbDriver();

}  // namespace sim
