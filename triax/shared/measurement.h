#pragma once

#include <array>
#include <string>

// A spectral line of known wavelength, as it was seen at one position of the motor.
struct Measurement {
    double position;
    double channel;
    double wavelength;  // nm
};

// The same three values as the assistant's table shows them.
using MeasurementTexts = std::array<std::string, 3>;
