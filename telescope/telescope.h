#pragma once

#include "clib/com/control.h"
#include "idl/KorvexTelescope.h"
#include "telescope/commands.h"
#include "telescope/tele.h"

class CTelescope : public com::Control<ITelescope> {
public:
    CTelescope() { tele_.LoadStepperDefinition(); }

    STDMETHODIMP Init(long* bResult) override { return com::ReturnValue(bResult, true); }
    STDMETHODIMP Test(BSTR szCmdLine, long* bResult) override {
        return com::Return(bResult, [&] { return IsTelescopeCommand(text::Narrow(szCmdLine)); });
    }
    STDMETHODIMP Dispatch(BSTR szCmdLine, long* bResult) override {
        return com::Return(bResult,
                           [&] { return RunTelescopeCommand(tele_, text::Narrow(szCmdLine)); });
    }
    STDMETHODIMP Move(BSTR szPathName, long* bResult) override {
        return com::Return(bResult, [&] { return tele_.Move(text::Narrow(szPathName)); });
    }
    STDMETHODIMP Home(long* bResult) override {
        return com::Return(bResult, [&] { return tele_.Home(); });
    }
    STDMETHODIMP AddPos(BSTR szPos) override {
        bool stored = false;
        const HRESULT outcome = com::Guard([&] { stored = tele_.AddPos(text::Narrow(szPos)); });
        return SUCCEEDED(outcome) && !stored ? S_FALSE : outcome;
    }
    STDMETHODIMP RemovePos(BSTR szPos) override {
        return com::Guard([&] { tele_.RemovePos(text::Narrow(szPos)); });
    }
    STDMETHODIMP GetPosName(int iPosNo, BSTR* szName) override {
        return com::Return(szName, [&] { return tele_.GetPosName(iPosNo); });
    }
    STDMETHODIMP get_AzimuthMotorNumber(long* pVal) override {
        return com::ReturnValue(pVal, tele_.GetAxisMotorNumber(kAzimuth));
    }
    STDMETHODIMP get_ElevationMotorNumber(long* pVal) override {
        return com::ReturnValue(pVal, tele_.GetAxisMotorNumber(kElevation));
    }
    STDMETHODIMP get_FocusMotorNumber(long* pVal) override {
        return com::ReturnValue(pVal, tele_.GetAxisMotorNumber(kFocus));
    }
    STDMETHODIMP GetTelescopePos(int iMotorNumber, int* iPos) override {
        return com::Return(iPos, [&] { return tele_.GetTelescopePos(iMotorNumber); });
    }
    STDMETHODIMP CheckHome() override {
        return com::Guard([&] { tele_.CheckHome(); });
    }
    STDMETHODIMP SetHome() override {
        return com::Guard([&] { tele_.SetHome(); });
    }
    STDMETHODIMP OptimizePos() override { return com::Guard(CTele::OptimizePos); }
    STDMETHODIMP MoveAndOptimize(BSTR szPos, long* bResult) override {
        return com::Return(bResult, [&] { return tele_.MoveAndOptimize(text::Narrow(szPos)); });
    }
    STDMETHODIMP SetTelescopePos(int iMotorNo, int iNewPos, long* bResult) override {
        return com::Return(bResult, [&] { return tele_.SetTelescopePos(iMotorNo, iNewPos); });
    }

private:
    CTele tele_;
};
