#include "sim/demo/measurement.h"

#include <cstdio>

#include "clib/com/call.h"
#include "clib/com/create.h"
#include "idl/KorvexIlvon.h"

namespace demo {
namespace {

constexpr int kNumScans = 3;
constexpr double kExposureTime = 400.0;

}  // namespace

com::Ptr<ISpectrum> Measure() {
    const auto spectrum = com::Call(com::Create<SpectraWorkspace, ISpectraWorkspace>(),
                                    &ISpectraWorkspace::CreateSpectrum, "Demo");

    std::puts("Starting up the link to the controller box");
    const auto detector = com::Create<ZephScan, IZephScan>();

    std::puts("Exposing the detector and reading it out");
    if (!com::Call(detector, &IZephScan::Scan, spectrum, kNumScans, kExposureTime)) return nullptr;
    return spectrum;
}

}  // namespace demo
