#include "kvr/kvr_control.h"

#include "clib/host_spectrum.h"
#include "kvr/kvr.h"
#include "kvr/resource.h"

namespace {

constexpr ui::Range kGainRange{0, ui::kFieldLimit};

constexpr PanelVariant kPanel{
    .templateId = IDD_PANEL,
    .caption = "QLX Control",
    .detectorSetting = {.key = "Gain", .fallback = 5, .range = kGainRange},
    .channelSetting = {.key = "NumChannels", .fallback = 1600, .range = {1, ui::kFieldLimit}},
    .initialiseQuestion = "Do you want to initialize the QLX now?",
    .initialiseHint = "You can initialize the QLX manually by selecting a wavelength.",
    .noWavelength = "Sel. wavel.!",
    .wavelengthFailure =
        "Setting wavelength faild!\nThe initialization of the QLX faild!\n\n"
        "Make sure the QLX initialization was successful.",
};

constexpr AssistantVariant kAssistant{
    .templateId = IDD_ASSISTANT,
    .section = "QLXFitAssistant",
    .detectorSettingRange = kGainRange,
    .caption = "Calibration assistant",
    .addCaption = "Calibration assistant",
    .sheetCaption = "Fit Assistant",
};

class CKVRFitAssistant final : public CFitAssistant {
public:
    CKVRFitAssistant() : CFitAssistant(kAssistant) {}

private:
    // The dialog has no field for the exposure, so that of the last scan serves.
    void Record(const com::Ptr<ISpectrum>& spectrum, int numScans, int gain) override {
        if (!spectrum) return;
        CKVR::SetGain(gain);
        CKVR::Scan(spectrum.Get(), numScans, last_scan::Read().exposureTime);
    }
    std::optional<long> GratingToCalibrate() override { return CKVR::kOnlyGrating; }
    std::string SuccessHeadline(long) const override {
        return "Calculation of Calibration poynomial succeeded.";
    }
};

}  // namespace

CKVRControl::CKVRControl() : CDrivePanel(kPanel, std::make_unique<CKVRFitAssistant>()) {}

void CKVRControl::Home() {
    static_cast<CKVR&>(Bound()).ZeroAtHome();
}

bool CKVRControl::PrepareCalibration() {
    if (Bound().Initialise()) return true;
    ui::ShowError(Window(), "Initialization of the QLX faild!\nNo calibration possible!",
                  kPanel.caption);
    return false;
}
