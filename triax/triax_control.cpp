#include "triax/triax_control.h"

#include "clib/com/boundary.h"
#include "clib/host_spectrum.h"
#include "clib/text.h"
#include "triax/resource.h"

namespace {

constexpr ui::Range kExposureRange{50, ui::kFieldLimit};

constexpr PanelVariant kPanel{
    .templateId = IDD_PANEL,
    .caption = "Triax Control",
    .detectorSetting = {last_scan::kExposureKey, last_scan::kDefaultExposure, kExposureRange,
                        kExposureRange.min},
    .channelSetting = {CTriax::kMaxOverrangeKey,
                       CTriax::kDefaultMaxOverrange,
                       {0, ui::kFieldLimit}},
    .initialiseQuestion = "Do you want to initialize the Triax now?",
    .initialiseHint = "You can initialize the Triax manually by selecting a grating.",
    .noWavelength = "Sel. grating!",
    .wavelengthFailure =
        "Setting wavelength faild!\n"
        "Either no grating is selected or the initialization of the Triax faild!\n\n"
        "Make sure you have selected a grating and the Triax initialization was successful.",
};

constexpr AssistantVariant kAssistant{
    .templateId = IDD_ASSISTANT,
    .section = "TriaxFitAssistant",
    .detectorSettingRange = kExposureRange,
    .caption = "Triax calibration assistant",
    .addCaption = "Triax Calibration assistant",
    .sheetCaption = "Triax Fit Assistant",
};

std::optional<long> RequireGrating(CTriax& triax, HWND owner) {
    const long grating = triax.GetGrating();
    if (CTriax::IsGrating(grating)) return grating;
    ui::ShowError(owner, "You have to select a grating in order to run the calibration assistant!",
                  kPanel.caption);
    return std::nullopt;
}

class CTriaxFitAssistant final : public CFitAssistant {
public:
    CTriaxFitAssistant() : CFitAssistant(kAssistant) {}

private:
    void Record(const com::Ptr<ISpectrum>& spectrum, int numScans, int exposure) override {
        CTriax::Scan(spectrum.Get(), numScans, exposure);
    }
    std::optional<long> GratingToCalibrate() override {
        return RequireGrating(static_cast<CTriax&>(Drive()), Window());
    }
    std::string SuccessHeadline(long grating) const override {
        return text::Format("Calculation of Calibration poynomial for grating %ld succeeded.",
                            grating);
    }
};

}  // namespace

CTriaxControl::CTriaxControl() : CDrivePanel(kPanel, std::make_unique<CTriaxFitAssistant>()) {}

CTriaxControl::~CTriaxControl() {
    com::Guard([&] { SaveScanSettings(); });
}

void CTriaxControl::OnInitDialog() {
    ItemOf(IDC_EDITOR_GRATING_1).SetChecked(true);
    CDrivePanel::OnInitDialog();
}

void CTriaxControl::OnClick(int id) {
    if (id >= IDC_GRATING_1 && id <= IDC_GRATING_3) {
        Triax().SetGrating(id - IDC_GRATING_1 + 1);
        Refresh();
    } else if (id >= IDC_EDITOR_GRATING_1 && id <= IDC_EDITOR_GRATING_3) {
        EditGrating(id - IDC_EDITOR_GRATING_1 + 1);
    } else {
        CDrivePanel::OnClick(id);
    }
}

void CTriaxControl::Refresh() {
    CDrivePanel::Refresh();
    if (const long grating = Triax().GetGrating(); CTriax::IsGrating(grating)) {
        CheckRadioButton(Window(), IDC_GRATING_1, IDC_GRATING_3, IDC_GRATING_1 + grating - 1);
    }
}

bool CTriaxControl::PrepareCalibration() {
    return RequireGrating(Triax(), Window()).has_value();
}
