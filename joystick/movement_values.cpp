#include "joystick/movement_values.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "clib/text.h"

namespace {

// The keys, in the order in which they are written.
template <class Values, class OnFlag, class OnNumber>
void ForEachKey(Values& values, OnFlag flag, OnNumber number) {
    flag("invertY", values.y.invert);
    flag("invertX", values.x.invert);
    number("xFreq", values.x.freq);
    number("yFreq", values.y.freq);
    number("xMaxFreq", values.x.maxFreq);
    number("yMaxFreq", values.y.maxFreq);
    number("xMaxSteps1", values.x.maxSteps1);
    number("yMaxSteps1", values.y.maxSteps1);
    number("xMaxSteps2", values.x.maxSteps2);
    number("yMaxSteps2", values.y.maxSteps2);
}

AxisMotor ReadMotor(CIniHelper& settings, long number, FrequencyRange fallback) {
    return {number,
            {settings.GetInt(text::Format("StartFreq%ld", number), fallback.start),
             settings.GetInt(text::Format("EndFreq%ld", number), fallback.end)}};
}

int64_t Length(int steps) {
    return std::abs(int64_t{steps});
}

// By length and not by value, or a reversed axis would be driven beyond its highest frequency.
int64_t FrequencyDivisor(const AxisValues& axis) {
    return std::max(Length(axis.maxSteps1), Length(axis.maxSteps2));
}

}  // namespace

MovementValues MovementValues::Read(CIniHelper& settings) {
    settings.SetSection(kJoystickSection);
    MovementValues values;
    ForEachKey(
        values, [&](const char* key, bool& value) { value = settings.GetBool(key, value); },
        [&](const char* key, int& value) { value = settings.GetInt(key, value); });
    values.OrderFrequencies();
    return values;
}

bool MovementValues::Write(CIniHelper& settings) const {
    settings.SetSection(kJoystickSection);
    bool written = true;
    ForEachKey(
        *this, [&](const char* key, bool value) { written &= settings.WriteBool(key, value); },
        [&](const char* key, int value) { written &= settings.WriteInt(key, value); });
    return written;
}

void MovementValues::OrderFrequencies() {
    for (AxisValues* axis : {&x, &y}) axis->maxFreq = std::max(axis->maxFreq, axis->freq);
}

Motors Motors::Read(CIniHelper& settings, long azimuth, long elevation) {
    settings.SetSection("Steppers");
    const Motors defaults;
    return {ReadMotor(settings, azimuth, defaults.azimuth.restoreRange),
            ReadMotor(settings, elevation, defaults.elevation.restoreRange)};
}

FrequencyRange RangeOfMove(const AxisValues& axis, int steps) {
    const int64_t divisor = FrequencyDivisor(axis);
    if (divisor == 0) return {axis.freq, axis.freq};
    // The steps may still stem from larger values that were in force a moment ago.
    const int64_t share = std::min(Length(steps), divisor);
    const int64_t rise = (int64_t{axis.maxFreq} - axis.freq) * share / divisor;
    return {axis.freq, static_cast<int>(axis.freq + rise)};
}
