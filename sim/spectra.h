// The host's spectra, behind the stand-in SpectraWorkspace. All workspace objects of a process show
// the same spectra. A spectrum's Data is its selected series, and its signal level their mean.
#pragma once

#include <string>
#include <vector>

#include "sim/api.h"

namespace sim {

// These leave no trace in the journal. The spectrum is the first of that name, and must exist.
SIM_API std::vector<std::vector<double>> SeriesOf(const std::string& spectrum);
SIM_API void PlaceMarker(const std::string& spectrum, double channel);

}  // namespace sim
