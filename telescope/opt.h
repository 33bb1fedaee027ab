#pragma once

#include <optional>
#include <string>

#include "clib/ini_helper.h"
#include "clib/status_line.h"
#include "clib/steppers.h"
#include "telescope/optimize_settings.h"

// Points the telescope at the most light. A run holds a reference, the best level so far raised by
// the threshold, which a position must reach to count as better. It succeeds only when the
// reference ends at the minimum level or above. A failed move ends it where the steppers stand.
class COpt {
public:
    COpt() { CreateDevices(); }

    // Tests points on circles around the current position and moves to the best.
    bool SearchLight();

    // Walks each configured stepper up and down while the level grows; with none, searches
    // radially.
    bool Optimize();

private:
    bool CreateDevices();
    void LoadConfig() { OptimizeSettings.Load(settings_, steppers_); }
    void ShowStatus(const std::string& text) const { status_.Show(text); }

    double Measure() const;
    // Gives the first reference, or nothing when there is no light at all.
    std::optional<double> BeginRun();
    // Raises the reference when the level here reaches it.
    bool MeasuresBetter(double& reference) const;

    bool Climb(const ClimbStepper& stepper, int start, double& reference) const;

    com::Ptr<IDetectorFrontEnd> frontEnd_;
    CIniHelper settings_{optimize_keys::kSection};
    Steppers steppers_;
    StatusLine status_;
};
