// A library has one state for each file that it is loaded from. So that spectrometers can be driven
// side by side, each slot loads a copy of its own from the temporary folder.
#pragma once

#include <string>

#include "clib/com/handle.h"

// With its closing backslash; empty when the platform names none.
std::string GetTempDir();

// A copy that another process has loaded stays.
void DeleteLibraryCopy(size_t slot);

// Loads the slot's copy, after making sure that it is byte for byte the host folder's library. Null
// when there is no such copy to be had or it does not load; raises on a read or write error.
com::Library LoadLibraryCopy(size_t slot);
