#pragma once

#include "clib/com/control.h"

// The members that IZephTriax and IZephKVR both have, though in different places.
template <class Interface, class Drive>
class DriveControl : public com::Control<Interface> {
public:
    STDMETHODIMP get_Wavelength(double* pVal) override {
        return com::Return(pVal, [&] { return drive_.GetWavelength(); });
    }
    STDMETHODIMP put_Wavelength(double newVal) override {
        return com::Guard([&] { drive_.SetWavelength(newVal); });
    }
    STDMETHODIMP get_Grating(long* pVal) override {
        return com::Return(pVal, [&] { return drive_.GetGrating(); });
    }
    STDMETHODIMP Init(VARIANT_BOOL* bResult) override {
        return com::Return(bResult, [&] { return drive_.Initialise(); });
    }
    STDMETHODIMP ShowSpectrograph() override {
        return com::Guard([&] { drive_.ShowSpectrograph(); });
    }
    STDMETHODIMP Scan(IDispatch* lpSpectrum, int iNumScans, double fExposureTime,
                      long* bResult) override {
        return com::Return(bResult,
                           [&] { return drive_.Scan(lpSpectrum, iNumScans, fExposureTime); });
    }
    STDMETHODIMP ScanWithLastParameters() override {
        return com::Guard([&] { drive_.ScanWithLastParameters(); });
    }
    STDMETHODIMP ScanSignalLevel(double fExposureTime, double* fAverage) override {
        return com::Return(fAverage, [&] { return drive_.ScanSignalLevel(fExposureTime); });
    }
    STDMETHODIMP DummyReadout() override {
        return com::Guard([&] { drive_.DummyReadout(); });
    }
    STDMETHODIMP get_Dispersion(double* pVal) override {
        return com::Return(pVal, [&] { return drive_.GetDispersion(); });
    }

protected:
    Drive drive_;
};
