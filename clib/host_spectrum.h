// What every recording control does alike with the host's spectra.
#pragma once

#include "clib/com/ptr.h"
#include "clib/ini_helper.h"
#include "idl/Outside.h"

// The exposure, in ms, of the readout that empties the detector before a scan.
inline constexpr double kDummyReadoutExposure = 50.0;

// Where the panels keep the parameters of the last scan, for ScanWithLastParameters.
namespace last_scan {

inline constexpr char kSection[] = "SCAN";
inline constexpr char kExposureKey[] = "ExpTime";
inline constexpr char kNumScansKey[] = "NumScans";
inline constexpr int kDefaultExposure = 1000;
inline constexpr int kDefaultNumScans = 1;

struct Parameters {
    double exposureTime;
    int numScans;
};

Parameters Read();
// Makes the section the helper's current one.
Parameters Read(CIniHelper& settings);

}  // namespace last_scan

// Raises E_POINTER for an object that is no spectrum.
com::Ptr<ISpectrum> AsSpectrum(IDispatch* object);

// Null when the host has no active spectrum.
com::Ptr<ISpectrum> ActiveSpectrum();

// The local time in whole seconds.
DATE LocalTimeNow();

// Writes the detector's name, then light source, light path and place as the settings have them.
void WriteStationMetadata(const com::Ptr<ISpectrum>& spectrum);
