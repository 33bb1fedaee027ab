// From where the stick stands to the steps of the next move.
#pragma once

#include "joystick/movement_values.h"

// The calibration of one axis of a stick, in the device's own units.
class StickAxis {
public:
    // Without a range no reading gives a speed.
    StickAxis() = default;
    StickAxis(unsigned min, unsigned max);

    int Min() const { return min_; }
    int Max() const { return max_; }
    int Centre() const { return centre_; }
    int DeadZone() const { return deadZone_; }  // to either side of the centre

    // The reading held to the range and, if asked for, mirrored about its middle.
    int Position(int reading, bool invert) const;

    // Grows from 0 at the edge of the dead zone to `maxSteps` at the end of the range.
    int Speed(int position, int maxSteps) const;

private:
    int min_ = 0;
    int max_ = 0;
    int centre_ = 0;
    int deadZone_ = 0;
};

struct Calibration {
    StickAxis x;
    StickAxis y;
};

struct StickPosition {
    int x;
    int y;
};

// Signed steps for each cycle of the worker.
struct Speeds {
    int x = 0;
    int y = 0;
};

class Deflection {
public:
    // The stick at rest.
    explicit Deflection(const Calibration& stick) : position_{stick.x.Centre(), stick.y.Centre()} {}
    Deflection(const Calibration& stick, const MovementValues& values, StickPosition reading,
               bool set2);

    StickPosition Position() const { return position_; }
    Speeds Speed() const { return speeds_; }

private:
    StickPosition position_;
    Speeds speeds_;
};
