#pragma once

#include "sim/controller_box.h"
#include "sim/detector.h"
#include "sim/jobin_yvon.h"
#include "sim/output_port.h"
#include "sim/regulators.h"
#include "sim/turret.h"

namespace sim {

// The simulated hardware, running on the cables while this object lives. Making it also fills in
// the settings of sim/station.ini that the settings file does not have yet.
// Scripts get one as "KorvexSim.Station".
class SIM_API SimulatedStation {
public:
    SimulatedStation();

    Detector detector;
    OutputPort port;
    Turret turret{port, detector};
    Regulators regulators;
    ControllerBox box{{&detector, &port, &regulators}};
    JobinYvon jobinYvon;
};

}  // namespace sim
