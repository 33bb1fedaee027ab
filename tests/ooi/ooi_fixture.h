#pragma once

#include <fstream>
#include <string>

#include "clib/com/handle.h"
#include "clib/com/variant.h"
#include "idl/KorvexOOI.h"
#include "idl/Outside.h"
#include "sim/spectra.h"
#include "sim/usb_spectrometers.h"
#include "tests/support/fixture.h"

namespace test {

// What a script gets from a property that refuses the key that it asks for: no copy of the driver
// library can be had for it.
inline const HRESULT kNotBound = HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_AVAILABLE);

// The copy of the driver library that a slot loads.
inline std::string CopyPath(int slot) {
    std::string folder(MAX_PATH, '\0');
    folder.resize(GetTempPathA(MAX_PATH, folder.data()));
    return folder + "OOIDrv32_" + std::to_string(slot) + ".dll";
}

inline void Write(const std::string& path, const std::string& content) {
    ASSERT_TRUE(std::ofstream(path, std::ios::binary) << content);
}

// Nobody can replace or delete the file while this is held.
inline com::Handle HoldOpen(const std::string& path) {
    return com::AdoptFile(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
}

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

    // Sets a property as a script does, and gives the code that the script sees.
    static HRESULT PutAsScript(const Control& control, const wchar_t* name,
                               const com::Variant& value) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        DISPID id = 0;
        com::Check(control->GetIDsOfNames(IID_NULL, names, 1, LOCALE_INVARIANT, &id));
        VARIANT argument = value.Get();
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS parameters{&argument, &named, 1, 1};
        EXCEPINFO failure{};
        const HRESULT result = control->Invoke(id, IID_NULL, LOCALE_INVARIANT, DISPATCH_PROPERTYPUT,
                                               &parameters, nullptr, &failure, nullptr);
        SysFreeString(failure.bstrSource);
        SysFreeString(failure.bstrDescription);
        SysFreeString(failure.bstrHelpFile);
        return result == DISP_E_EXCEPTION ? failure.scode : result;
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
