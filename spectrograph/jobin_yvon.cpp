#include "spectrograph/jobin_yvon.h"

#include "clib/com/call.h"
#include "clib/host_spectrum.h"

std::optional<double> JobinYvon::Wavelength() {
    const std::optional<int> steps = link_.ReadWavelengthSteps();
    return steps ? conversions_.WavelengthScale().FromSteps(*steps) : std::nullopt;
}

bool JobinYvon::SetWavelength(double nanometres) {
    const std::optional<int> target = conversions_.WavelengthScale().ToSteps(nanometres);
    return target && link_.MoveWavelengthTo(*target);
}

std::optional<double> JobinYvon::Slit(long slit) {
    const std::optional<int> steps = link_.ReadSlitSteps(slit);
    return steps ? conversions_.SlitScale().FromSteps(*steps) : std::nullopt;
}

bool JobinYvon::SetSlit(long slit, double position) {
    const std::optional<int> target = conversions_.SlitScale().ToSteps(position);
    return target && link_.MoveSlitTo(slit, *target);
}

long JobinYvon::Scan(IDispatch* spectrum, int numScans, double exposureTime) {
    return Call(detector_, &IZephScan::Scan, spectrum, numScans, exposureTime);
}

void JobinYvon::ScanWithLastParameters() {
    const last_scan::Parameters last = last_scan::Read();
    if (const auto spectrum = ActiveSpectrum()) {
        Scan(spectrum.Get(), last.numScans, last.exposureTime);
    }
}

double JobinYvon::SignalLevel(double exposureTime) {
    return Call(detector_, &IZephScan::GetSignalLevel, exposureTime);
}
