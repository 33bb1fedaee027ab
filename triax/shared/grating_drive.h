#pragma once

#include "clib/ini_helper.h"
#include "clib/status_line.h"
#include "clib/steppers.h"
#include "clib/ui/shared_panel.h"
#include "idl/KorvexIlvon.h"
#include "triax/shared/calibration.h"

// What the Triax and the KVR drive have in common: one stepper motor sets the wavelength, and
// ZephScan records. Each server builds its own copy, so the static members are that server's.
// Every move returns when the motor has stopped.
class CGratingDrive {
public:
    // What wavelength and dispersion read while the position is not known.
    static constexpr double kUnknown = -1.0;
    static constexpr long kNoGrating = -1;

    // Beside the keys of last_scan.
    static constexpr char kMaxOverrangeKey[] = "MaxOverrange";
    static constexpr int kDefaultMaxOverrange = 1024;

    virtual ~CGratingDrive() = default;

    // Reaches the servers that the drive needs, once for each object.
    bool Connect();
    virtual bool Initialise() = 0;

    virtual long GetPosition();
    virtual long GetMotorState();
    // False while the stepper server does not know where the motor stands: a position read then
    // is none.
    bool IsPositionKnown();
    bool MoveWithBacklash(long steps);

    double GetWavelength();
    virtual double GetDispersion();
    virtual bool SetWavelength(double nm) = 0;

    // The setters change the record of the whole process; only SaveCalibration stores it.
    double GetCoefficient(bool waveToSteps, long grating, size_t index);
    void SetCoefficient(bool waveToSteps, long grating, size_t index, double value);
    void SetDispersionCoefficient(long grating, size_t index, double value);
    int GetHysterese() const { return calibration_.Hysterese(); }
    bool SetHysterese(int steps) { return calibration_.SetHysterese(steps); }
    void LoadCalibration() { calibration_.Load(settings_); }
    void SaveCalibration() { calibration_.Save(settings_); }

    // Exposures are in ms.
    static bool Scan(IDispatch* spectrum, int numScans, double exposure);
    static double ScanSignalLevel(double exposure);
    static void DummyReadout();
    static void ScanWithLastParameters();

protected:
    static constexpr long kMotor = 1;

    static inline long EndSwitchCode = 0;
    static inline long InvalidPositionCode = 0;
    static inline bool Initialised = false;
    static ui::SharedPanel<CGratingDrive> ControlDialog;

    explicit CGratingDrive(Calibration& calibration);

    // Part of Connect, for a drive that needs more than the stepper server.
    virtual bool ConnectAccessories() { return true; }
    // The grating whose polynomials hold, once the drive is initialised.
    virtual long GratingInBeam() const = 0;

    bool IsConnected() const { return connected_; }

    // True when the stepper server vouches for the position of an earlier initialisation.
    bool IsPositionKept();

    void ShowStatus(const std::string& text) const { status_.Show(text); }
    void AnnounceWavelength(double nm) const;
    // Nothing moves while the server does not know the position.
    bool MoveToWavelength(double nm);

    static com::Ptr<IZephScan> Detector();

    Steppers steppers_;
    CIniHelper settings_;  // in the section of the calibration

private:
    bool KnowsPosition();
    double& Coefficient(bool waveToSteps, long grating, size_t index);
    long GetCheckValueA();
    long GetCheckValueB();

    StatusLine status_;
    Calibration& calibration_;
    bool connected_ = false;
};
