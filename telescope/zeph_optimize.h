#pragma once

#include "clib/com/control.h"
#include "idl/KorvexTelescope.h"
#include "telescope/opt.h"
#include "telescope/opt_config_dialog.h"

class CZephOptimize : public com::Control<IZephOptimize> {
public:
    STDMETHODIMP Optimize(long* bResult) override {
        return com::Return(bResult, [&] { return optimizer_.Optimize(); });
    }
    STDMETHODIMP get_ExposureTime(double* pVal) override {
        return com::ReturnValue(pVal, OptimizeSettings.exposureTime.Get());
    }
    STDMETHODIMP put_ExposureTime(double pVal) override {
        const std::optional<int> milliseconds = number::ToInt(pVal);
        if (!milliseconds) return E_INVALIDARG;
        return com::Guard([&] { OptimizeSettings.exposureTime.Override(*milliseconds); });
    }
    STDMETHODIMP get_Threshold(double* pVal) override {
        return com::ReturnValue(pVal, OptimizeSettings.threshold.Get());
    }
    STDMETHODIMP put_Threshold(double pVal) override {
        return com::Guard([&] { OptimizeSettings.threshold.Override(pVal); });
    }
    STDMETHODIMP get_MinLevel(double* pVal) override {
        return com::ReturnValue(pVal, OptimizeSettings.minLevel.Get());
    }
    STDMETHODIMP put_MinLevel(double pVal) override {
        return com::Guard([&] { OptimizeSettings.minLevel.Override(pVal); });
    }
    STDMETHODIMP SearchLight(long* bResult) override {
        return com::Return(bResult, [&] { return optimizer_.SearchLight(); });
    }
    STDMETHODIMP ShowConfig() override {
        return com::Guard([] { COptConfigDlg().DoModal(); });
    }

private:
    COpt optimizer_;
};
