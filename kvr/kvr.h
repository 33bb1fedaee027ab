#pragma once

#include "triax/shared/grating_drive.h"

// The drive of the spectrograph with one fixed grating, which the operator knows as the QLX. Its
// positions count from where the motor's reference run ended.
class CKVR final : public CGratingDrive {
public:
    // The place of its polynomials in the calibration.
    static constexpr long kOnlyGrating = 1;

    CKVR();

    bool Initialise() override;
    bool ZeroAtHome();

    long GetPosition() override;
    long GetMotorState() override;

    long GetGrating() const { return kNoGrating; }
    double GetDispersion() override;
    bool SetWavelength(double nm) override;

    // The detector keeps these for the whole process.
    static long GetGain();
    static void SetGain(long gain);
    static long GetNumChannels();
    static void SetNumChannels(long count);

    bool ShowSpectrograph();

private:
    static inline long ZeroOffset = 0;

    static long FromZero(long rawPosition);

    long GratingInBeam() const override { return kOnlyGrating; }

    ui::PanelUser<CGratingDrive> panel_{ControlDialog, *this};
};
