#pragma once

#include "clib/com/control.h"
#include "idl/KorvexPID.h"
#include "pid/pid.h"

class CZephPID : public com::Control<IZephPID> {
public:
    CZephPID() { pid_.SyncFromIni(); }

    STDMETHODIMP PIDOn(int iPIDID, long bOn) override {
        return com::Guard([&] { pid_.PIDOn(iPIDID, bOn != 0); });
    }
    STDMETHODIMP SetPID(int iPIDID, long bOn, double fSet, int iSamp, double fQ0, double fQ1,
                        double fQ2) override {
        return com::Guard([&] { pid_.SetPID(iPIDID, {bOn != 0, fSet, iSamp, fQ0, fQ1, fQ2}); });
    }
    STDMETHODIMP GetPID(int iPIDID, int* iADCNo, long* bOn, double* fSet, double* fAct, int* iSamp,
                        double* fQ0, double* fQ1, double* fQ2) override {
        if (!(iADCNo && bOn && fSet && fAct && iSamp && fQ0 && fQ1 && fQ2)) return E_POINTER;
        if (!IsRegulator(iPIDID)) return S_OK;
        return com::Guard([&] {
            const std::optional<RegulatorState> state = pid_.QueryPID(iPIDID);
            *bOn = state ? state->values.on : *bOn != 0;
            if (!state) return;
            *iADCNo = state->adcChannel;
            *fSet = state->values.setTemperature;
            *fAct = state->actualTemperature;
            *iSamp = state->values.sampleTime;
            *fQ0 = state->values.q0;
            *fQ1 = state->values.q1;
            *fQ2 = state->values.q2;
        });
    }
    STDMETHODIMP ShowPIDControl() override {
        return com::Guard([&] { pid_.ShowPIDControl(); });
    }

private:
    CPID pid_;
};
