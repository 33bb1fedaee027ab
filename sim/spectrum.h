#pragma once

#include <memory>
#include <string>

#include "sim/lists.h"

namespace sim {

// What the host keeps of a spectrum.
struct SpectrumRecord {
    std::string name;
    Series series;
    double markerChannel = 0.0;
    long numChannels = 0;
    long selectedIndex = 0;
    std::string detector;
    std::string lightSource;
    double lightPath = 0.0;
    double latitude = 0.0;
    double longitude = 0.0;
    std::string site;
    DATE startTime = 0.0;
    DATE endTime = 0.0;
    double auxReadingA = 0.0;
    double auxReadingB = 0.0;
    long numScans = 0;
    double exposureTime = 0.0;
    double maxValue = 0.0;
};

// A new object that stands for the record; null for none.
com::Ptr<ISpectrum> MakeSpectrum(std::shared_ptr<SpectrumRecord> record);
std::shared_ptr<SpectrumRecord> RecordOf(ISpectrum* spectrum);

}  // namespace sim
