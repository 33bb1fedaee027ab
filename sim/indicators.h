// The stand-ins that show or report one thing: StatusWindow, ProgressWindow, LightPathFlag and
// AuxReadings. What is put into them is read from the journal.
#pragma once

#include "sim/api.h"

namespace sim {

struct Readings {
    double a = 21.5;
    double b = -15.25;
    double intensity = 2600.0;
};

SIM_API void SetReadings(const Readings& readings);

// Presses cancel on the progress windows that exist now.
SIM_API void CancelProgress();

}  // namespace sim
