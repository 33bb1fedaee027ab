#pragma once

#include "clib/com/control.h"
#include "clib/host_spectrum.h"
#include "idl/KorvexSpectrograph.h"
#include "spectrograph/jobin_yvon.h"

class CJobinYvonController : public com::Control<IJobinYvonController> {
public:
    STDMETHODIMP get_Grating(long* pVal) override {
        return com::Return(pVal, [&] { return worker_.Link().Grating(); });
    }
    STDMETHODIMP put_Grating(long newVal) override {
        return com::Guard([&] { worker_.Link().SelectGrating(newVal); });
    }
    STDMETHODIMP get_Wavelength(double* pVal) override {
        return com::Return(pVal, [&] { return worker_.Wavelength().value_or(kUnknown); });
    }
    STDMETHODIMP put_Wavelength(double newVal) override {
        return com::Guard([&] { worker_.SetWavelength(newVal); });
    }
    STDMETHODIMP Init(VARIANT_BOOL* bRes) override {
        return com::Return(bRes, [&] { return worker_.Link().InitSerialLink(); });
    }
    STDMETHODIMP ShowSpectrograph() override { return S_OK; }
    STDMETHODIMP DummyReadout() override {
        return com::Guard([&] { worker_.SignalLevel(kDummyReadoutExposure); });
    }
    STDMETHODIMP ScanSignalLevel(double fExposureTime, double* fAverage) override {
        return com::Return(fAverage, [&] { return worker_.SignalLevel(fExposureTime); });
    }
    STDMETHODIMP ScanWithLastParameters() override {
        return com::Guard([&] { worker_.ScanWithLastParameters(); });
    }
    STDMETHODIMP Scan(IDispatch* lpSpectrum, int iNumScans, double fExposureTime,
                      long* bResult) override {
        return com::Return(bResult,
                           [&] { return worker_.Scan(lpSpectrum, iNumScans, fExposureTime); });
    }
    STDMETHODIMP get_Dispersion(double* pVal) override { return com::ReturnValue(pVal, kUnknown); }
    STDMETHODIMP SetSlit(long lSlitNo, double fPos, VARIANT_BOOL* bResult) override {
        return com::Return(bResult, [&] { return worker_.SetSlit(lSlitNo, fPos); });
    }
    STDMETHODIMP GetSlit(long lSlitNo, double* fResult) override {
        return com::Return(fResult, [&] { return worker_.Slit(lSlitNo).value_or(kUnknown); });
    }
    STDMETHODIMP InitJYSerial(VARIANT_BOOL* bRes) override {
        return com::Return(bRes, [&] { return worker_.Link().RestartSerialLink(); });
    }
    STDMETHODIMP get_NM2Steps(double* pVal) override { return Get(Conversions::kNM2Steps, pVal); }
    STDMETHODIMP put_NM2Steps(double newVal) override {
        return Put(Conversions::kNM2Steps, newVal);
    }
    STDMETHODIMP get_WaveOrigin(double* pVal) override {
        return Get(Conversions::kWaveOrigin, pVal);
    }
    STDMETHODIMP put_WaveOrigin(double newVal) override {
        return Put(Conversions::kWaveOrigin, newVal);
    }
    STDMETHODIMP get_Slit2Steps(double* pVal) override {
        return Get(Conversions::kSlit2Steps, pVal);
    }
    STDMETHODIMP put_Slit2Steps(double newVal) override {
        return Put(Conversions::kSlit2Steps, newVal);
    }
    STDMETHODIMP get_SlitOrigin(double* pVal) override {
        return Get(Conversions::kSlitOrigin, pVal);
    }
    STDMETHODIMP put_SlitOrigin(double newVal) override {
        return Put(Conversions::kSlitOrigin, newVal);
    }

private:
    static constexpr double kUnknown = -1.0;

    HRESULT Get(Conversions::Value which, double* result) {
        return com::ReturnValue(result, worker_.Conversion().Get(which));
    }
    HRESULT Put(Conversions::Value which, double value) {
        return com::Guard([&] { worker_.Conversion().Put(which, value); });
    }

    JobinYvon worker_;
};
