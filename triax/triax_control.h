#pragma once

#include "triax/shared/drive_panel.h"
#include "triax/triax.h"

// The drive panel with the choice of the grating in the beam and of the grating in the editor.
class CTriaxControl final : public CDrivePanel {
public:
    CTriaxControl();
    ~CTriaxControl() override;

private:
    void OnInitDialog() override;
    void OnClick(int id) override;
    void Refresh() override;

    void InitialiseOnRequest() override { Triax().SetGrating(1); }
    void Home() override { Triax().SetGrating(0); }
    bool PrepareCalibration() override;

    CTriax& Triax() const { return static_cast<CTriax&>(Bound()); }
};
