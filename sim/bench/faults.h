#pragma once

#include "clib/com/ptr.h"
#include "idl/KorvexController.h"
#include "sim/station.h"

namespace bench {

// What each kind of fault on the controller box's line costs, measured through the link as a host
// holds it, and what a cut position line costs the spectrograph's. Afterwards the devices answer
// as usual again and the link is online.
bool LineFaults(sim::SimulatedStation& station, const com::Ptr<IController>& link);

}  // namespace bench
