// The light behind the stand-in DetectorFrontEnd. Unless a test says otherwise, the signal level
// grows with the exposure and peaks where the telescope's two motors point at the light source.
#pragma once

#include <functional>

#include "sim/api.h"

namespace sim {

inline constexpr long kAzimuthMotor = 2;
inline constexpr long kElevationMotor = 3;

inline constexpr long kBrightestAzimuth = 20;
inline constexpr long kBrightestElevation = -15;

// The function runs on the thread that measures and may look at the motors. An empty one brings
// the light source back.
SIM_API void SetSignalLevel(std::function<double(double exposureTime)> level);

}  // namespace sim
