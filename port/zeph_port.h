#pragma once

#include "clib/com/control.h"
#include "idl/KorvexPort.h"
#include "port/commands.h"
#include "port/controler_port.h"

class CZephPort : public com::Control<IZephPort> {
public:
    CZephPort() { port_.Init(); }

    STDMETHODIMP Init(long* bResult) override { return com::ReturnValue(bResult, true); }
    STDMETHODIMP Test(BSTR szCmdLine, long* bResult) override {
        return com::Return(bResult, [&] { return IsPortCommand(text::Narrow(szCmdLine)); });
    }
    STDMETHODIMP Dispatch(BSTR szCmdLine, long* bResult) override {
        return com::Return(bResult, [&] { return RunPortCommand(port_, text::Narrow(szCmdLine)); });
    }
    STDMETHODIMP get_Bit(int iBitNo, long* pVal) override {
        return com::Return(pVal, [&] { return port_.GetBit(iBitNo); });
    }
    STDMETHODIMP put_Bit(int iBitNo, long pVal) override {
        return com::Guard([&] { port_.SwitchBit(iBitNo, pVal != 0); });
    }
    STDMETHODIMP ShowPortControl() override {
        return com::Guard([&] { port_.ShowPortControl(); });
    }
    STDMETHODIMP get_Shutter(long* pVal) override {
        return com::Return(pVal, [&] { return port_.GetShutter(); });
    }
    STDMETHODIMP put_Shutter(long pVal) override {
        return com::Guard([&] { port_.SetShutter(pVal != 0); });
    }
    STDMETHODIMP get_HGLamp(long* pVal) override {
        return com::Return(pVal, [&] { return port_.GetHGLamp(); });
    }
    STDMETHODIMP put_HGLamp(long pVal) override {
        return com::Guard([&] { port_.SetHGLamp(pVal != 0); });
    }
    STDMETHODIMP ShutterOnOff() override {
        return com::Guard([&] { port_.ShutterOnOff(); });
    }
    STDMETHODIMP HGLampOnOff() override {
        return com::Guard([&] { port_.HGLampOnOff(); });
    }
    STDMETHODIMP SetIndivBit(int iBitNo, long newVal) override { return put_Bit(iBitNo, newVal); }

private:
    CControlerPort port_;
};
