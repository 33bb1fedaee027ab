#include "scan/fixed_grating.h"

#include "clib/host_spectrum.h"
#include "scan/fixed_grating_control.h"

namespace {

ui::SharedPanel<CFixedGrating> FixedGratingDialog;

}  // namespace

CFixedGrating::CFixedGrating() : panel_(FixedGratingDialog, *this) {}

bool CFixedGrating::Scan(IDispatch* spectrum, int numScans, double exposureTime) {
    return detector_.Scan(spectrum, numScans, exposureTime);
}

void CFixedGrating::ScanWithLastParameters() {
    const last_scan::Parameters last = last_scan::Read();
    Scan(ActiveSpectrum().Get(), last.numScans, last.exposureTime);
}

double CFixedGrating::ScanSignalLevel(double exposureTime) {
    return detector_.GetSignalLevel(exposureTime);
}

void CFixedGrating::DummyReadout() {
    ScanSignalLevel(kDummyReadoutExposure);
}

void CFixedGrating::ShowSpectrograph() {
    panel_.Show<CFixedGratingControl>();
}
