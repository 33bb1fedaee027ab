#pragma once

#include "clib/com/call.h"
#include "clib/com/control.h"
#include "clib/com/create.h"
#include "idl/KorvexSpectrograph.h"
#include "idl/Outside.h"

// A spectrograph without a drive: the outside detector front-end does all the work.
class CZephSpectrograph : public com::Control<IZephSpectrograph> {
public:
    STDMETHODIMP Init(VARIANT_BOOL* bResult) override {
        return com::Return(bResult, [&] { return Call(frontEnd_, &IDetectorFrontEnd::Init); });
    }
    STDMETHODIMP Scan(IDispatch* lpSpectrum, int iNumScans, double fExposureTime,
                      long* bResult) override {
        return com::Return(bResult, [&] {
            return Call(frontEnd_, &IDetectorFrontEnd::Scan, com::Query<ISpectrum>(lpSpectrum),
                        iNumScans, fExposureTime) != 0;
        });
    }
    STDMETHODIMP ScanSignalLevel(double fExposureTime, double* fAverage) override {
        return com::Return(fAverage, [&] {
            return Call(frontEnd_, &IDetectorFrontEnd::ScanSignalLevel, fExposureTime);
        });
    }
    STDMETHODIMP DummyReadout() override {
        return com::Guard([&] { Call(frontEnd_, &IDetectorFrontEnd::DummyReadout); });
    }

    // These only give the control the shape that the host expects of every spectrograph.
    STDMETHODIMP get_Wavelength(double* pVal) override { return com::ReturnValue(pVal, -1.0); }
    STDMETHODIMP put_Wavelength(double) override { return S_OK; }
    STDMETHODIMP get_Grating(long* pVal) override { return com::ReturnValue(pVal, -1); }
    STDMETHODIMP put_Grating(long) override { return S_OK; }
    STDMETHODIMP get_Dispersion(double* pVal) override { return com::ReturnValue(pVal, 0.0); }
    STDMETHODIMP ShowSpectrograph() override { return S_OK; }
    STDMETHODIMP ScanWithLastParameters() override { return S_OK; }
    STDMETHODIMP ShowWavelengthInfo() override { return S_OK; }

private:
    com::Ptr<IDetectorFrontEnd> frontEnd_ = com::Create<DetectorFrontEnd, IDetectorFrontEnd>();
};
