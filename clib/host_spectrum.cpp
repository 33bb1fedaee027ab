#include "clib/host_spectrum.h"

#include "clib/com/call.h"
#include "clib/com/create.h"

last_scan::Parameters last_scan::Read() {
    CIniHelper settings;
    return Read(settings);
}

last_scan::Parameters last_scan::Read(CIniHelper& settings) {
    settings.SetSection(kSection);
    return {settings.GetDouble(kExposureKey, kDefaultExposure),
            settings.GetInt(kNumScansKey, kDefaultNumScans)};
}

com::Ptr<ISpectrum> AsSpectrum(IDispatch* object) {
    com::Ptr<ISpectrum> spectrum = com::Query<ISpectrum>(object);
    if (!spectrum) com::Raise(E_POINTER);
    return spectrum;
}

com::Ptr<ISpectrum> ActiveSpectrum() {
    return com::Call(com::Create<SpectraWorkspace, ISpectraWorkspace>(),
                     &ISpectraWorkspace::get_ActiveSpectrum);
}

DATE LocalTimeNow() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    now.wMilliseconds = 0;
    DATE date = 0.0;
    if (!SystemTimeToVariantTime(&now, &date)) com::Raise(E_FAIL);
    return date;
}

void WriteStationMetadata(const com::Ptr<ISpectrum>& spectrum) {
    CIniHelper ini;
    com::Call(spectrum, &ISpectrum::put_Detector, "PDA");
    com::Call(spectrum, &ISpectrum::put_LightSource, ini.GetText("DeviceInfo", "LightSource", ""));
    com::Call(spectrum, &ISpectrum::put_LightPath, ini.GetDouble("DeviceInfo", "LightPath", 0.0));
    com::Call(spectrum, &ISpectrum::put_Latitude, ini.GetDouble("Geographics", "Latitude", 0.0));
    com::Call(spectrum, &ISpectrum::put_Longitude, ini.GetDouble("Geographics", "Longitude", 0.0));
    com::Call(spectrum, &ISpectrum::put_Site, ini.GetText("Geographics", "Site", ""));
}
