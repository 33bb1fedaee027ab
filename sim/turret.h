#pragma once

#include <atomic>

#include "sim/detector.h"
#include "sim/output_port.h"

namespace sim {

// The grating turret behind motor 1, while this object lives. The motor works between two stops,
// and a run from the lower to the upper brings the next grating into the beam. One switch senses
// both the reference and a cam of grating one; while port line 10 is set, a move ends at it.
// Grating and position decide where the detector sees its lines, as sim/station.ini has calibrated.
class SIM_API Turret {
public:
    static constexpr long kMotor = 1;
    static constexpr long kLowerStop = -1000;
    static constexpr long kUpperStop = 20000;
    static constexpr long kReference = 4950;

    enum class Sensor {
        kSound,
        kStuck,        // always active
        kMissing,      // never active
        kNoReference,  // active only at the cam of grating one
    };

    // Both outlive the turret.
    Turret(const OutputPort& port, Detector& detector);
    Turret(const Turret&) = delete;
    Turret& operator=(const Turret&) = delete;
    ~Turret();

    int Grating() const { return grating_; }
    void SetSensor(Sensor sensor) { sensor_ = sensor; }

private:
    long Travel(long from, long to);
    bool IsSwitchActive(long position) const;
    double LineShift() const;

    const OutputPort& port_;
    Detector& detector_;
    std::atomic<int> grating_ = 2;
    std::atomic<Sensor> sensor_ = Sensor::kSound;
    bool ratchetCocked_ = false;
};

}  // namespace sim
