#pragma once

#include "idl/KorvexPort.h"
#include "triax/shared/grating_drive.h"

// The drive of a turret with three gratings. The motor that sets the wavelength also advances the
// turret, by one grating for each full stroke down and up. Only grating one can be sensed; the
// others are counted from it.
class CTriax final : public CGratingDrive {
public:
    static constexpr long kGratingCount = 3;

    static bool IsGrating(long number) { return number >= 1 && number <= kGratingCount; }

    CTriax();

    bool Initialise() override;

    long GetGrating();
    // A number that is no grating seeks the reference of the grating in the beam. A failed
    // search leaves the drive uninitialised.
    bool SetGrating(long grating);

    // Does not start an initialisation, which could bring another grating into the beam.
    bool SetWavelength(double nm) override;

    bool ShowSpectrograph();

private:
    static inline long CurrentGrating = kNoGrating;

    bool ConnectAccessories() override;
    long GratingInBeam() const override { return CurrentGrating; }

    bool RecallGrating();
    void StoreGrating(long grating);
    bool FindGratingOne();
    bool TurnTo(long grating);
    void MoveToStart();
    void NextGrating();

    bool Reference();
    bool SearchReference();
    bool LeaveSensor();
    bool FailSearch(const char* message);

    void MoveSteps(long steps);
    void MoveFreely(long steps);
    bool MoveToSensor(long steps);
    bool IsSensorActive();

    // While the bit is set, a move stops at the sensor.
    void SetEndSwitchBit();
    void ClearEndSwitchBit();

    com::Ptr<IZephPort> port_;
    ui::PanelUser<CGratingDrive> panel_{ControlDialog, *this};
};
