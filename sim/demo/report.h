// What the demo tells of a recorded spectrum.
#pragma once

#include <string>

#include "clib/com/ptr.h"
#include "idl/Outside.h"

namespace demo {

void PrintMetadata(const com::Ptr<ISpectrum>& spectrum);

// One line for each channel; false when the file cannot be written.
bool WriteCsv(const com::Ptr<ISpectrum>& spectrum, const std::string& path);

}  // namespace demo
