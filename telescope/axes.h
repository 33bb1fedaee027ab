#pragma once

#include <array>
#include <string>

enum Axis : int { kAzimuth, kElevation, kFocus };

// In the order in which they move.
inline constexpr std::array kAxes{kAzimuth, kElevation, kFocus};

template <class Value>
using PerAxis = std::array<Value, kAxes.size()>;

inline bool IsAxis(int number) {
    return number >= kAzimuth && number <= kFocus;
}

// Every key of the settings that belongs to an axis begins with the axis's name.
inline std::string AxisKey(Axis axis, const std::string& suffix) {
    constexpr PerAxis<const char*> kNames{"Azimuth", "Elevation", "Focus"};
    return kNames[axis] + suffix;
}
