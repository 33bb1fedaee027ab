#pragma once

#include "clib/ini_helper.h"

inline constexpr char kJoystickSection[] = "Joystick";

// How the stick and the jog buttons drive one axis.
struct AxisValues {
    int freq;             // the step frequency at which a move starts
    int maxFreq;          // the one that the longest move reaches
    int maxSteps1 = 50;   // steps of one move at full deflection; negative reverses the axis
    int maxSteps2 = 250;  // the same while button 2 is held
    bool invert = false;
};

// X is the azimuth and Y the elevation.
struct MovementValues {
    AxisValues x{.freq = 550, .maxFreq = 660};
    AxisValues y{.freq = 200, .maxFreq = 200};

    static MovementValues Read(CIniHelper& settings);
    // False when the store declined a value.
    bool Write(CIniHelper& settings) const;

    // Lifts each highest frequency to the lowest where it lies below.
    void OrderFrequencies();
};

struct FrequencyRange {
    int start;
    int end;
};

struct AxisMotor {
    long number;
    FrequencyRange restoreRange;  // what the motor's other users expect to find
};

struct Motors {
    AxisMotor azimuth{2, {660, 660}};
    AxisMotor elevation{3, {200, 200}};

    static Motors Read(CIniHelper& settings, long azimuth, long elevation);
};

// The longer a move, the nearer its end frequency comes to the axis's highest.
FrequencyRange RangeOfMove(const AxisValues& axis, int steps);
