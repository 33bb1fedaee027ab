#pragma once

#include <span>
#include <vector>

#include "clib/com/ptr.h"

// The outside math server, which is known only by its ProgID and its dispatch identifiers.
class ZephMath {
public:
    // Raises when the server cannot be created.
    ZephMath();

    // Fits a polynomial with as many coefficients as the span holds to the points (x, y).
    bool PolyFit(std::vector<double> x, std::vector<double> y,
                 std::span<double> coefficients) const;

private:
    com::Ptr<IDispatch> server_;
};
