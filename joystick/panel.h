#pragma once

#include <array>
#include <vector>

#include "clib/steppers.h"
#include "clib/ui/shared_panel.h"
#include "idl/KorvexTelescope.h"
#include "joystick/device.h"
#include "joystick/stick_display.h"
#include "joystick/worker.h"

class CZephJoystick;

enum TelescopeAxis : int { kAzimuth, kElevation, kFocus };

// The panel "Telescope Control". Its worker and its joystick capture last as long as its window.
class CTrevisDlg : public ui::Panel<CZephJoystick> {
public:
    CTrevisDlg();
    ~CTrevisDlg() override;

private:
    // panel.cpp: the window
    void Exchange(ui::Fields& fields) override;
    void OnInitDialog() override;
    void OnClick(int id) override;
    void OnNotification(int id, int code) override;
    void OnShow(bool shown) override;
    void OnClose() override;
    void OnDestroy() override;
    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool ConnectServers();
    void DisableControls();
    void AddToolTips();
    void ToggleJoystick();
    void ToggleProperties();
    void ShowWidth(bool withStatus);
    void ShowFields();
    bool WhilePaused(const std::function<void()>& action);
    void MoveWhilePaused(const std::function<void()>& move);
    static std::string StringResource(int id);

    // panel_positions.cpp: moving by buttons and keys
    void FillPositions();
    void RefreshPositions();
    void OnMoveTo();
    void OnRemovePosition();
    void OnSavePosition();
    void OnSetAxis(TelescopeAxis axis);
    void OnSetHome();
    void OnHome();
    void OnOptimize();
    void OnJog(int id);
    void FinishMove(long ok);
    void ShowMoveError();

    // panel_joystick.cpp: the movement values and the stick
    void SetDirty(bool dirty);
    void OnInvert(int id, AxisValues& axis);
    void OnSaveValues();
    void LoadMovementValues();
    void ApplyMovementValues();
    void SaveMovementValues();
    void RestoreMovementValues();
    void FillJoysticks();
    void SelectJoystick(int index);
    void RefreshJoystickEntry(int index, int id);
    void ReleaseJoystick();
    void OnJoystickMove(StickPosition reading, WPARAM buttons);
    void ComputeSpeeds(StickPosition reading, bool set2);
    void Halt();
    void Steer(const Deflection& deflection);

    // A reference of its own for each call: behind a message box of the telescope the panel can be
    // closed and opened again, which replaces the member.
    com::Ptr<ITelescope> Tele() const { return telescope_; }

    com::Ptr<ITelescope> telescope_;
    Steppers steppers_;
    CIniHelper settings_;

    std::array<int, 3> position_{};  // by TelescopeAxis
    MovementValues values_;          // in force
    MovementValues edited_;          // on their way to or from the fields
    Motors motors_;
    bool dirty_ = false;  // the fields differ from the stored values

    std::vector<int> joystickIds_;  // by entry of the list
    std::optional<JoystickCapture> capturedJoystick_;
    Calibration stick_;
    bool joystickMoving_ = false;
    StickDisplay display_;

    JoystickWorker worker_;
    int pausingHandlers_ = 0;
    bool hidden_ = false;

    int fullWidth_ = 0;
    bool joystickShown_ = false;
    bool propertiesShown_ = false;
};

inline ui::SharedPanel<CZephJoystick> JoystickDialog;
