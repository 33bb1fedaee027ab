#pragma once

#include "clib/com/ptr.h"
#include "idl/KorvexController.h"
#include "sim/controller_box.h"

namespace bench {

// What each kind of fault on the controller box's line costs, measured through the link as a host
// holds it. Afterwards the box answers as usual again and the link is online.
bool LineFaults(sim::ControllerBox& box, const com::Ptr<IController>& link);

}  // namespace bench
