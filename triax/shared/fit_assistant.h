#pragma once

#include "clib/ui/dialog.h"
#include "triax/shared/grating_drive.h"
#include "triax/shared/measurement_table.h"

struct AssistantVariant {
    int templateId;
    const char* section;  // keeps the wavelengths that have been typed
    ui::Range detectorSettingRange;
    const char* caption;  // of the questions and of the fit's messages
    const char* addCaption;
    const char* sheetCaption;
};

// Collects measurements of known spectral lines and fits a grating's polynomials to them. The table
// lives in the window: Cancel and Done hide it, the close box destroys it.
class CFitAssistant : public ui::Dialog {
public:
    void SetDrive(CGratingDrive& drive) { drive_ = &drive; }

protected:
    explicit CFitAssistant(const AssistantVariant& variant);

    // The spectrum is null when the host has no active one.
    virtual void Record(const com::Ptr<ISpectrum>& spectrum, int numScans, int detectorSetting) = 0;
    // Nothing, after telling the operator why, when no grating is in the beam.
    virtual std::optional<long> GratingToCalibrate() = 0;
    virtual std::string SuccessHeadline(long grating) const = 0;

    // Connected if that is possible: the panel may have passed to an object that was never used.
    CGratingDrive& Drive() const;

private:
    void Exchange(ui::Fields& fields) override;
    void OnInitDialog() override;
    void OnClick(int id) override;
    void OnActivate(bool active) override;
    void OnOK() override;
    void OnCancel() override { Hide(); }

    MeasurementTable Table() const;
    void ListRememberedWavelengths();
    void Remember(double wavelength);
    void Store(long grating, const GratingPolynomials& polynomials);

    void ShowPosition();
    void MoveForward() { Move(1); }
    void MoveBackward() { Move(-1); }
    void Move(int direction);
    void ScanSpectrum();
    void AddMeasurement();
    void DeleteMeasurement();
    void ClearMeasurements();
    void LoadSheet();
    void SaveSheet();

    const AssistantVariant& variant_;
    CIniHelper settings_;
    CGratingDrive* drive_ = nullptr;

    int detectorSetting_ = 0;
    int numScans_ = 0;
    int moveBy_ = 0;
    std::string wavelengthText_;
};
