#pragma once

#include <optional>

#include "clib/com/create.h"
#include "clib/ini_helper.h"
#include "idl/KorvexIlvon.h"
#include "spectrograph/conversions.h"
#include "spectrograph/jobin_yvon_link.h"

// The Jobin Yvon spectrograph in the host's units, with the station's detector behind it.
class JobinYvon {
public:
    JobinYvonLink& Link() { return link_; }
    Conversions& Conversion() { return conversions_; }

    std::optional<double> Wavelength();
    bool SetWavelength(double nanometres);
    std::optional<double> Slit(long slit);
    bool SetSlit(long slit, double position);

    long Scan(IDispatch* spectrum, int numScans, double exposureTime);
    void ScanWithLastParameters();
    double SignalLevel(double exposureTime);

private:
    com::Ptr<IZephScan> detector_ = com::Create<ZephScan, IZephScan>();
    CIniHelper settings_{"JobinYvon"};
    Conversions conversions_{settings_};
    JobinYvonLink link_{settings_};
};
