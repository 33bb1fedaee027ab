#pragma once

#include "triax/shared/drive_panel.h"

// The drive panel of the QLX. It stores a gain and a channel count, but sends neither.
class CKVRControl final : public CDrivePanel {
public:
    CKVRControl();

private:
    void InitialiseOnRequest() override { Bound().Initialise(); }
    void Home() override;
    bool PrepareCalibration() override;
};
