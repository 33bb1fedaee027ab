#include "joystick/deflection.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numeric>

#include "clib/number.h"

namespace {

constexpr float kDeadZoneFraction = 0.1f;
constexpr int kSlowestSpeed = 2;

int MaxSteps(const AxisValues& axis, bool set2) {
    return set2 ? axis.maxSteps2 : axis.maxSteps1;
}

}  // namespace

StickAxis::StickAxis(unsigned min, unsigned max)
    : min_(number::ClampToInt(min)),
      max_(std::max(min_, number::ClampToInt(max))),
      centre_(std::midpoint(min_, max_)),
      // The centre is rounded down, so the lower half is never the longer one.
      deadZone_(number::ClampToInt((centre_ - min_) * double{kDeadZoneFraction})) {}

int StickAxis::Position(int reading, bool invert) const {
    const int position = std::clamp(reading, min_, max_);
    return invert ? max_ - (position - min_) : position;
}

int StickAxis::Speed(int position, int maxSteps) const {
    const bool below = position < centre_;
    const int side = (below ? centre_ - min_ : max_ - centre_) - deadZone_;
    const int excess = std::abs(position - centre_) - deadZone_;
    if (excess <= 0 || side <= 0) return 0;
    const int64_t speed = int64_t{excess} * maxSteps / side;
    if (std::abs(speed) < kSlowestSpeed) return 0;
    return number::ClampToInt(static_cast<double>(below ? -speed : speed));
}

Deflection::Deflection(const Calibration& stick, const MovementValues& values,
                       StickPosition reading, bool set2)
    : position_{stick.x.Position(reading.x, values.x.invert),
                stick.y.Position(reading.y, values.y.invert)},
      speeds_{stick.x.Speed(position_.x, MaxSteps(values.x, set2)),
              stick.y.Speed(position_.y, MaxSteps(values.y, set2))} {}
