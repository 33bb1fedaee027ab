#include "sim/demo/measurement.h"

#include <cstdio>

#include "clib/com/call.h"
#include "clib/com/create.h"
#include "idl/KorvexTriax.h"

namespace demo {
namespace {

constexpr long kGrating = 3;
constexpr double kWavelength = 500.0;
constexpr int kNumScans = 3;
constexpr double kExposureTime = 400.0;

}  // namespace

com::Ptr<ISpectrum> Measure() {
    const auto spectrum = com::Call(com::Create<SpectraWorkspace, ISpectraWorkspace>(),
                                    &ISpectraWorkspace::CreateSpectrum, "Demo");

    std::puts("Starting up the link to the controller box and initialising the Triax");
    const auto triax = com::Create<ZephTriax, IZephTriax>();
    if (!com::Call(triax, &IZephTriax::Init)) return nullptr;

    std::puts("Choosing a grating and a wavelength");
    com::Call(triax, &IZephTriax::put_Grating, kGrating);
    com::Call(triax, &IZephTriax::put_Wavelength, kWavelength);
    std::printf("Grating %ld stands at %.2f nm, with %.3f nm per channel\n",
                com::Call(triax, &IZephTriax::get_Grating),
                com::Call(triax, &IZephTriax::get_Wavelength),
                com::Call(triax, &IZephTriax::get_Dispersion));

    std::puts("Exposing the detector and reading it out");
    if (!com::Call(triax, &IZephTriax::Scan, spectrum, kNumScans, kExposureTime)) return nullptr;
    return spectrum;
}

}  // namespace demo
