#pragma once

#include "clib/com/control.h"
#include "idl/KorvexOOI.h"
#include "ooi/ooi_driver.h"
#include "ooi/ooi_spec_dlg.h"

class COOISpec : public com::Control<IOOISpec> {
public:
    // The dialog's driver object takes its slot now, before the host's objects can use them up.
    COOISpec() { dialog_.Make<COOISpecDlg>(); }

    STDMETHODIMP get_Grating(long* pVal) override { return com::ReturnValue(pVal, -1); }
    STDMETHODIMP put_Grating(long) override { return S_OK; }
    STDMETHODIMP get_Wavelength(double* pVal) override { return com::ReturnValue(pVal, -1.0); }
    STDMETHODIMP put_Wavelength(double) override { return S_OK; }
    STDMETHODIMP Init(VARIANT_BOOL* bResult) override { return com::ReturnValue(bResult, true); }
    STDMETHODIMP ShowSpectrograph() override {
        return com::Guard([&] { dialog_.Show<COOISpecDlg>(); });
    }
    STDMETHODIMP DummyReadout() override {
        return com::Guard([&] { driver_.DummyReadout(); });
    }
    STDMETHODIMP ScanSignalLevel(double fExposureTime, double* fAverage) override {
        return com::Return(fAverage, [&] { return driver_.ScanSignalLevel(fExposureTime); });
    }
    STDMETHODIMP ScanWithLastParameters() override {
        return com::Guard([&] { driver_.ScanWithLastParameters(); });
    }
    STDMETHODIMP Scan(IDispatch* lpSpectrum, int iNumScans, double fExposureTime,
                      long* bResult) override {
        return com::Return(
            bResult, [&] { return driver_.ScanToSpectrum(lpSpectrum, iNumScans, fExposureTime); });
    }
    STDMETHODIMP get_Dispersion(double* pVal) override { return com::ReturnValue(pVal, 0.0); }
    STDMETHODIMP get_StrobeEnable(VARIANT_BOOL* pVal) override {
        return com::ReturnValue(pVal, driver_.GetStrobeEnable());
    }
    STDMETHODIMP put_StrobeEnable(VARIANT_BOOL newVal) override {
        return com::Guard([&] { driver_.SetStrobeEnable(newVal != 0); });
    }
    STDMETHODIMP get_USBSerial(BSTR* pVal) override {
        return com::Return(pVal, [&] { return driver_.GetSerial(); });
    }
    STDMETHODIMP put_USBSerial(BSTR newVal) override {
        return com::Guard([&] { driver_.RequestSerial(text::Narrow(newVal)); });
    }
    STDMETHODIMP GetEnableChannel(long lChannel, VARIANT_BOOL* bEnable) override {
        return com::ReturnValue(bEnable, driver_.GetEnableChannel(static_cast<unsigned>(lChannel)));
    }
    STDMETHODIMP SetEnableChannel(long lChannel, VARIANT_BOOL bEnable) override {
        driver_.SetEnableChannel(static_cast<unsigned>(lChannel), bEnable != 0);
        return S_OK;
    }
    STDMETHODIMP get_DeviceType(int* pVal) override {
        return com::ReturnValue(pVal, driver_.GetDeviceType());
    }
    STDMETHODIMP put_DeviceType(int newVal) override {
        return com::Guard([&] { driver_.SetDeviceType(newVal); });
    }
    STDMETHODIMP get_QE65000TECEnable(VARIANT_BOOL* pVal) override {
        return com::ReturnValue(pVal, driver_.GetTECEnable());
    }
    STDMETHODIMP put_QE65000TECEnable(VARIANT_BOOL newVal) override {
        return com::Guard([&] { driver_.SetTECEnable(newVal != 0); });
    }
    STDMETHODIMP get_QE65000TECTemperature(double* pVal) override {
        return com::Return(pVal, [&] { return driver_.GetTECTemperature(); });
    }
    STDMETHODIMP get_QE65000TECSetPoint(double* pVal) override {
        return com::ReturnValue(pVal, driver_.GetTECSetPoint());
    }
    STDMETHODIMP put_QE65000TECSetPoint(double newVal) override {
        return com::Guard([&] { driver_.SetTECSetPoint(newVal); });
    }

private:
    COOIDriver driver_;
    ui::PanelUser<COOISpec> dialog_{g_pOOISpecDlg, *this};
};
