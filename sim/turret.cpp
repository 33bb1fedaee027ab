#include "sim/turret.h"

#include <algorithm>
#include <array>
#include <utility>

#include "sim/steppers.h"

namespace sim {
namespace {

constexpr int kEndSwitchLine = 10;
constexpr long kGratingOneCam = 17000;
constexpr long kSwitchWidth = 50;

// What falls on the middle of the detector while its lines are not shifted.
constexpr double kUnshiftedWavelength = 490.06;
constexpr double kNmPerChannel = 0.2;

struct Optics {
    double wavelengthAtZero;
    double nmPerStep;
};

// A cold station, at grating 2 and position 0, does not shift the lines.
constexpr std::array<Optics, 3> kGratings{
    {{200.0, 0.025}, {kUnshiftedWavelength, 0.04}, {300.0, 0.02}}};

bool IsOver(long position, long cam) {
    return position >= cam && position <= cam + kSwitchWidth;
}

}  // namespace

Turret::Turret(const OutputPort& port, Detector& detector) : port_(port), detector_(detector) {
    Motor motor = GetMotor(kMotor);
    motor.travel = [this](long from, long to) { return Travel(from, to); };
    motor.endSwitch = [this](long position) { return IsSwitchActive(position); };
    SetMotor(kMotor, motor);
    detector_.SetLineShift([this] { return LineShift(); });
}

Turret::~Turret() {
    detector_.SetLineShift({});
    SetMotor(kMotor, {.position = GetMotor(kMotor).position});
}

long Turret::Travel(long from, long to) {
    const long end = std::clamp(to, kLowerStop, kUpperStop);
    long position = port_.IsSet(kEndSwitchLine) ? from : end;
    while (position != end && !IsSwitchActive(position)) position += position < end ? 1 : -1;

    if (position == kLowerStop) ratchetCocked_ = true;
    if (position == kUpperStop && std::exchange(ratchetCocked_, false)) {
        grating_ = grating_ % static_cast<int>(kGratings.size()) + 1;
    }
    return position;
}

bool Turret::IsSwitchActive(long position) const {
    if (sensor_ == Sensor::kStuck || sensor_ == Sensor::kMissing) return sensor_ == Sensor::kStuck;
    return (grating_ == 1 && IsOver(position, kGratingOneCam)) ||
           (sensor_ == Sensor::kSound && IsOver(position, kReference));
}

double Turret::LineShift() const {
    const Optics& optics = kGratings.at(static_cast<size_t>(grating_ - 1));
    const double wavelength =
        optics.wavelengthAtZero + optics.nmPerStep * GetMotor(kMotor).position;
    return (kUnshiftedWavelength - wavelength) / kNmPerChannel;
}

}  // namespace sim
