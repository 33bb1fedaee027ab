#pragma once

#include "clib/com/control.h"
#include "idl/KorvexIlvon.h"
#include "scan/fixed_grating.h"

class CZephIlvonFixed : public com::Control<IZephIlvonFixed> {
public:
    STDMETHODIMP get_Grating(long* pVal) override { return com::ReturnValue(pVal, 0); }
    STDMETHODIMP put_Grating(long) override { return S_OK; }
    STDMETHODIMP get_Wavelength(double* pVal) override { return com::ReturnValue(pVal, 0.0); }
    STDMETHODIMP put_Wavelength(double) override { return S_OK; }
    STDMETHODIMP Init(VARIANT_BOOL* bRes) override { return com::ReturnValue(bRes, true); }
    STDMETHODIMP DummyReadout() override {
        return com::Guard([&] { grating_.DummyReadout(); });
    }
    STDMETHODIMP ShowSpectrograph() override {
        return com::Guard([&] { grating_.ShowSpectrograph(); });
    }
    STDMETHODIMP Scan(IDispatch* lpSpectrum, int iNumScans, double fExposureTime,
                      long* bResult) override {
        return com::Return(bResult,
                           [&] { return grating_.Scan(lpSpectrum, iNumScans, fExposureTime); });
    }
    STDMETHODIMP ScanWithLastParameters() override {
        return com::Guard([&] { grating_.ScanWithLastParameters(); });
    }
    STDMETHODIMP ScanSignalLevel(double fExposureTime, double* fAverage) override {
        return com::Return(fAverage, [&] { return grating_.ScanSignalLevel(fExposureTime); });
    }
    STDMETHODIMP get_Dispersion(double* pVal) override { return com::ReturnValue(pVal, 0.0); }

private:
    CFixedGrating grating_;
};
