#pragma once

#include "clib/com/control.h"
#include "idl/KorvexLift.h"
#include "lift/lift.h"

class CZephLift : public com::Control<IZephLift> {
public:
    STDMETHODIMP ShowLiftControl() override {
        return com::Guard([&] { lift_.ShowLiftControl(); });
    }
    STDMETHODIMP SetLift(BSTR szLift) override {
        return com::Guard([&] { lift_.SetLift(text::Narrow(szLift)); });
    }
    STDMETHODIMP Remove(BSTR szLift) override {
        return com::Guard([&] { lift_.Remove(text::Narrow(szLift)); });
    }
    STDMETHODIMP Add(BSTR szLift, int iPos) override {
        return com::Guard([&] { lift_.Add(text::Narrow(szLift), iPos); });
    }
    STDMETHODIMP GetLift(BSTR* szLift) override {
        return com::Return(szLift, [&] { return lift_.GetLift(); });
    }
    STDMETHODIMP GetLiftID(int* iPosID) override {
        return com::ReturnValue(iPosID, lift_.GetLiftID());
    }
    STDMETHODIMP GetLiftPos(int* iPos) override {
        return com::Return(iPos, [&] { return lift_.GetLiftPos(); });
    }

private:
    CLift lift_;
};
