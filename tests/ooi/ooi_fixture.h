#pragma once

#include "idl/KorvexOOI.h"
#include "idl/Outside.h"
#include "sim/spectra.h"
#include "sim/usb_spectrometers.h"
#include "tests/support/fixture.h"

namespace test {

// A host with the driver library in its folder, and an active spectrum called "sky".
class OoiFixture : public Fixture {
protected:
    using Control = com::Ptr<IOOISpec>;
    using Texts = std::vector<std::string>;

    OoiFixture() {
        sim::InstallUsbDriver();
        sim::AttachSpectrometers({Ramp("A", 100.5F), Ramp("B", 200.5F)});
        Call(workspace, &ISpectraWorkspace::put_ActiveSpectrum, sky);
    }

    // Its samples rise by 1 with each pixel and fall by 10 with each channel.
    static sim::Spectrometer Ramp(const std::string& serial, float first, short pixelCount = 2) {
        return {serial, pixelCount, [first](int channel, int pixel, int) {
                    return first + static_cast<float>(pixel - 10 * channel);
                }};
    }

    static Control Create() { return com::Create<OOISpec, IOOISpec>(); }
    static Control Create(const std::string& serial) {
        const Control control = Create();
        Call(control, &IOOISpec::put_USBSerial, serial);
        return control;
    }

    // The calls on all copies since the journal was started, each after the number of its slot.
    // Starts the journal anew.
    static Texts TakeDriverCalls() {
        const Texts calls = sim::Calls("OOIDrv32_");
        sim::StartJournal();
        return calls;
    }

    long Scan(const Control& control, int numScans = 1, double exposure = 10.0) const {
        return Call(control, &IOOISpec::Scan, sky, numScans, exposure);
    }

    static std::vector<std::vector<double>> Recorded() { return sim::SeriesOf("sky"); }

    const com::Ptr<ISpectraWorkspace> workspace =
        com::Create<SpectraWorkspace, ISpectraWorkspace>();
    const com::Ptr<ISpectrum> sky = Call(workspace, &ISpectraWorkspace::CreateSpectrum, "sky");
};

}  // namespace test
