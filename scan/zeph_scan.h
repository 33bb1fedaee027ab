#pragma once

#include "clib/com/control.h"
#include "idl/KorvexIlvon.h"
#include "scan/detector_state.h"
#include "scan/ilvon_scan.h"

class CZephScan : public com::Control<IZephScan> {
public:
    STDMETHODIMP Scan(IDispatch* lpSpectrum, int iNumScans, double fExposureTime,
                      long* bResult) override {
        return com::Return(bResult,
                           [&] { return detector_.Scan(lpSpectrum, iNumScans, fExposureTime); });
    }
    STDMETHODIMP GetSignalLevel(double fExposureTime, double* fAverage) override {
        return com::Return(fAverage, [&] { return detector_.GetSignalLevel(fExposureTime); });
    }
    STDMETHODIMP AutoScan(IDispatch* dispSpectrum, int iMaxIntCount, double fSatLevel,
                          int iNumScans, long* bResult) override {
        return com::Return(bResult, [&] {
            return detector_.AutoScan(dispSpectrum, iMaxIntCount, fSatLevel, iNumScans);
        });
    }
    STDMETHODIMP AutoScanWithLastParameters(long* bResult) override {
        return com::Return(bResult, [&] { return detector_.AutoScanWithLastParameters(); });
    }
    STDMETHODIMP ShowAutoScan() override {
        return com::Guard([&] { detector_.ShowAutoScan(); });
    }
    STDMETHODIMP get_NumChannels(long* pVal) override {
        return com::ReturnValue(pVal, NumChannels.load());
    }
    STDMETHODIMP put_NumChannels(long pVal) override {
        return com::Guard([&] { detector_.SetNumChannels(pVal); });
    }
    STDMETHODIMP get_MaxOverrangeChannels(long* pVal) override {
        return com::ReturnValue(pVal, MaxOverrangeChannels.load());
    }
    STDMETHODIMP put_MaxOverrangeChannels(long pVal) override {
        return com::Guard([&] { detector_.SetMaxOverrangeChannels(pVal); });
    }
    STDMETHODIMP get_Gain(long* pVal) override { return com::ReturnValue(pVal, Gain.load()); }
    STDMETHODIMP put_Gain(long pVal) override {
        return com::Guard([&] { detector_.SetGain(pVal); });
    }

private:
    CIlvonScan detector_;
};
