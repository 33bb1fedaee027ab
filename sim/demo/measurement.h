#pragma once

#include "clib/com/ptr.h"
#include "idl/Outside.h"

namespace demo {

// Records a new spectrum through the registered controls and prints each step.
// Null when a control reports failure.
com::Ptr<ISpectrum> Measure();

}  // namespace demo
