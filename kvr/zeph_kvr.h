#pragma once

#include "idl/KorvexKVR.h"
#include "kvr/kvr.h"
#include "triax/shared/drive_control.h"

class CZephKVR : public DriveControl<IZephKVR, CKVR> {
public:
    STDMETHODIMP put_Grating(long) override { return S_OK; }
    STDMETHODIMP get_Gain(long* pVal) override { return com::Return(pVal, CKVR::GetGain); }
    STDMETHODIMP put_Gain(long newVal) override {
        return com::Guard([&] { CKVR::SetGain(newVal); });
    }
    STDMETHODIMP get_NumChannels(long* pVal) override {
        return com::Return(pVal, CKVR::GetNumChannels);
    }
    STDMETHODIMP put_NumChannels(long newVal) override {
        return com::Guard([&] { CKVR::SetNumChannels(newVal); });
    }
};
