#pragma once

#include <variant>
#include <vector>

#include "triax/shared/calibration.h"
#include "triax/shared/measurement.h"
#include "triax/shared/zeph_math.h"

struct FitFailure {
    const char* message;  // for the operator
};

// Takes the dispersion from the positions with peaks in two channels, uses it to carry every
// measurement to the reference channel, and fits both cubics to the result.
std::variant<GratingPolynomials, FitFailure> FitCalibration(std::vector<Measurement> measurements,
                                                            const ZephMath& math);
