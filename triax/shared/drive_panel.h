#pragma once

#include <climits>
#include <memory>

#include "triax/shared/fit_assistant.h"
#include "triax/shared/grating_drive.h"

// A number of the panel that the section of the last scan keeps.
struct ScanSetting {
    const char* key;
    int fallback;
    ui::Range range;
    int leastOnReading = INT_MIN;
};

struct PanelVariant {
    int templateId;
    const char* caption;
    ScanSetting detectorSetting;
    ScanSetting channelSetting;
    const char* initialiseQuestion;
    const char* initialiseHint;
    const char* noWavelength;  // stands in the field while the wavelength is unknown
    const char* wavelengthFailure;
};

// The operator's panel of a grating drive: scan settings and wavelength, and a calibration editor
// that is folded away at first.
class CDrivePanel : public ui::Panel<CGratingDrive> {
public:
    ~CDrivePanel() override;

    void Bind(CGratingDrive& drive) override;

protected:
    CDrivePanel(const PanelVariant& variant, std::unique_ptr<CFitAssistant> assistant);

    // What Yes to the question at the start does.
    virtual void InitialiseOnRequest() = 0;
    virtual void Home() = 0;
    // False, after telling the operator why, when the drive cannot be calibrated now.
    virtual bool PrepareCalibration() = 0;

    void OnInitDialog() override;
    void OnClick(int id) override;

    // Shows the drive's values, also in the fields that the operator has edited.
    virtual void Refresh();
    void EditGrating(long grating);

    // Does nothing before the settings have been read.
    void SaveScanSettings();

private:
    void Exchange(ui::Fields& fields) override;
    void OnActivate(bool active) override;
    void OnClose() override { Close(); }

    void LoadScanSettings();
    void OfferInitialisation();
    void EditPolynomial(bool waveToSteps);
    void SetWavelengthFromField();
    void SaveCalibrationFields();
    void StartScan();
    void ShowAssistant();
    void ToggleWidth();
    void Close();

    const PanelVariant& variant_;
    std::unique_ptr<CFitAssistant> assistant_;
    CIniHelper settings_;

    bool scanSettingsLoaded_ = false;
    int numScans_ = 0;
    int detectorSetting_ = 0;
    int channelSetting_ = 0;
    bool dummyReadout_ = false;

    long editorGrating_ = 1;
    bool editorWaveToSteps_ = true;
    Cubic coefficients_{};
    int hysterese_ = 0;

    bool expanded_ = false;
    int narrowWidth_ = 0;
    int fullWidth_ = 0;
};
