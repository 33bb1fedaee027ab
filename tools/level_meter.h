#pragma once

#include "clib/com/ptr.h"
#include "clib/ui/shared_panel.h"
#include "idl/Outside.h"
#include "joystick/bar.h"

class CZephTools;

// Shows the current intensity, from the operator's start until the window's activation changes.
// Closing only hides the window.
class CLevelMeter : public ui::Panel<CZephTools> {
public:
    CLevelMeter();

private:
    void Exchange(ui::Fields& fields) override;
    void OnInitDialog() override;
    void OnClick(int id) override;
    void OnTimer(UINT_PTR id) override;
    void OnActivate(bool active) override;
    void OnClose() override;

    void StartScanning();
    void StopScanning();
    void ShowState();

    CBar bar_;
    bool log_ = false;                 // only remembered
    com::Ptr<IAuxReadings> readings_;  // null when the station has none
    bool running_ = false;
};

inline ui::SharedPanel<CZephTools> g_pLevelMeter;
