#include "sim/indicators.h"

#include "sim/classes.h"
#include "sim/stand_in.h"

namespace sim {
namespace {

Readings currentReadings;
std::atomic<int> cancelPresses = 0;

class CStatusWindow : public StandIn<IStatusWindow> {
public:
    CStatusWindow() : StandIn("StatusWindow") {}

    STDMETHODIMP ShowText(BSTR text) override { return Note("ShowText", text); }
};

class CProgressWindow : public StandIn<IProgressWindow> {
public:
    CProgressWindow() : StandIn("ProgressWindow") {}

    STDMETHODIMP put_Text(BSTR value) override { return Note("put_Text", value); }
    STDMETHODIMP put_Minimum(long value) override { return Note("put_Minimum", value); }
    STDMETHODIMP put_Maximum(long value) override { return Note("put_Maximum", value); }
    STDMETHODIMP put_Position(long value) override { return Note("put_Position", value); }
    STDMETHODIMP put_Step(long value) override { return Note("put_Step", value); }
    STDMETHODIMP StepIt() override { return Note("StepIt"); }
    STDMETHODIMP Close() override { return Note("Close"); }
    STDMETHODIMP get_Cancelled(VARIANT_BOOL* value) override {
        return Answer("get_Cancelled", value,
                      [&] { return AsVariantBool(cancelPresses != pressesAtStart_); });
    }

private:
    int pressesAtStart_ = cancelPresses;
};

class CLightPathFlag : public StandIn<ILightPathFlag> {
public:
    CLightPathFlag() : StandIn("LightPathFlag") {}

    STDMETHODIMP put_Flag(long value) override { return Note("put_Flag", value); }
};

class CAuxReadings : public StandIn<IAuxReadings> {
public:
    CAuxReadings() : StandIn("AuxReadings") {}

    STDMETHODIMP get_ReadingA(double* value) override {
        return Answer("get_ReadingA", value, [] { return currentReadings.a; });
    }
    STDMETHODIMP get_ReadingB(double* value) override {
        return Answer("get_ReadingB", value, [] { return currentReadings.b; });
    }
    STDMETHODIMP get_Intensity(double* value) override {
        return Answer("get_Intensity", value, [] { return currentReadings.intensity; });
    }
};

}  // namespace

void SetReadings(const Readings& readings) {
    const std::lock_guard lock(StateMutex());
    currentReadings = readings;
}

void CancelProgress() {
    ++cancelPresses;
}

com::ClassEntry StatusWindowClass() {
    return StandInRow<CStatusWindow, StatusWindow>("StatusWindow");
}

com::ClassEntry ProgressWindowClass() {
    return StandInRow<CProgressWindow, ProgressWindow>("ProgressWindow");
}

com::ClassEntry LightPathFlagClass() {
    return StandInRow<CLightPathFlag, LightPathFlag>("LightPathFlag");
}

com::ClassEntry AuxReadingsClass() {
    return StandInRow<CAuxReadings, AuxReadings>("AuxReadings");
}

}  // namespace sim
