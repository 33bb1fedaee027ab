#include "joystick/panel.h"

#include <commctrl.h>

#include <algorithm>

#include "clib/com/call.h"
#include "clib/com/create.h"
#include "clib/module_dir.h"
#include "clib/scope_exit.h"
#include "joystick/resource.h"

namespace {

constexpr ui::Range kFrequencies{10, 10'000};
constexpr ui::Range kSteps1{-5000, 5000};
constexpr ui::Range kSteps2{-1000, 1000};

constexpr int kPositionFields[] = {IDC_X_POSITION, IDC_Y_POSITION, IDC_F_POSITION};
constexpr int kValueFields[] = {IDC_X_FREQ,    IDC_Y_FREQ,    IDC_X_MAX_FREQ, IDC_Y_MAX_FREQ,
                                IDC_X_STEPS_1, IDC_Y_STEPS_1, IDC_X_STEPS_2,  IDC_Y_STEPS_2};
constexpr int kOtherControlsWithTips[] = {IDC_SAVE_VALUES, IDC_RESTORE_VALUES, IDC_APPLY_VALUES,
                                          IDC_JOYSTICKS,   IDC_X_SPEED,        IDC_Y_SPEED,
                                          IDC_INVERT_Y};

BOOL CALLBACK Disable(HWND control, LPARAM) {
    EnableWindow(control, FALSE);
    return TRUE;
}

}  // namespace

CTrevisDlg::CTrevisDlg() : Panel(IDD_TELESCOPE_CONTROL) {}

// The window goes first, and the capture and the worker with it, while all members still exist.
CTrevisDlg::~CTrevisDlg() {
    Destroy();
}

void CTrevisDlg::Exchange(ui::Fields& fields) {
    fields.Number(IDC_X_FREQ, edited_.x.freq, kFrequencies);
    fields.Number(IDC_X_STEPS_1, edited_.x.maxSteps1, kSteps1);
    fields.Number(IDC_X_STEPS_2, edited_.x.maxSteps2, kSteps2);
    fields.Number(IDC_Y_FREQ, edited_.y.freq, kFrequencies);
    fields.Number(IDC_Y_STEPS_1, edited_.y.maxSteps1, kSteps1);
    fields.Number(IDC_Y_STEPS_2, edited_.y.maxSteps2, kSteps2);
    fields.Check(IDC_INVERT_Y, edited_.y.invert);
    fields.Number(IDC_X_MAX_FREQ, edited_.x.maxFreq, kFrequencies);
    fields.Number(IDC_Y_MAX_FREQ, edited_.y.maxFreq, kFrequencies);
    fields.Number(IDC_F_POSITION, position_[kFocus]);
    fields.Number(IDC_X_POSITION, position_[kAzimuth]);
    fields.Number(IDC_Y_POSITION, position_[kElevation]);
    fields.Check(IDC_INVERT_X, edited_.x.invert);
}

void CTrevisDlg::ShowFields() {
    edited_ = values_;
    WriteFields();
}

void CTrevisDlg::OnInitDialog() {
    hidden_ = false;
    for (const int id : {IDC_X_SPIN, IDC_Y_SPIN, IDC_F_SPIN}) {
        ItemOf(id).Send(UDM_SETRANGE32, static_cast<WPARAM>(-ui::kFieldLimit), ui::kFieldLimit);
    }
    display_.Attach(Window());
    if (!ConnectServers()) return DisableControls();

    com::Call(Tele(), &ITelescope::CheckHome);
    if (Window() == nullptr) return;  // destroyed behind one of the check's questions
    LoadMovementValues();
    FillPositions();
    RefreshPositions();
    FillJoysticks();
    SetForegroundWindow(Window());
    SetDirty(false);
    AddToolTips();
    UseAccelerators(IDR_JOG_KEYS);
    fullWidth_ = Width();
    joystickShown_ = true;
    ToggleJoystick();
    if (!worker_.StartWorker(motors_, values_)) {
        ui::ShowError(Window(), StringResource(IDS_NO_WORKER));
    }
}

bool CTrevisDlg::ConnectServers() {
    if (!steppers_.Connect()) return false;
    telescope_.Reset();
    telescope_ = com::TryCreate<Telescope, ITelescope>();
    return static_cast<bool>(telescope_);
}

void CTrevisDlg::DisableControls() {
    for (const int id : kPositionFields) ItemOf(id).SetText("");
    for (const int id : kValueFields) ItemOf(id).SetText("");
    SetDirty(false);
    EnumChildWindows(Window(), Disable, 0);
}

void CTrevisDlg::AddToolTips() {
    // Goes with the panel, which owns it.
    const ui::Item tips(CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP, 0, 0, 0,
                                        0, Window(), nullptr, ThisModule(), nullptr));
    const auto add = [&](int id) {
        // The tips watch the controls themselves, since no host's message loop would tell them.
        TTTOOLINFOA tool{.cbSize = TTTOOLINFOA_V2_SIZE,
                         .uFlags = TTF_IDISHWND | TTF_SUBCLASS,
                         .hwnd = Window(),
                         .uId = reinterpret_cast<UINT_PTR>(ItemOf(id).Window()),
                         .hinst = ThisModule(),
                         .lpszText = MAKEINTRESOURCEA(id)};
        tips.Send(TTM_ADDTOOLA, 0, &tool);
    };
    std::ranges::for_each(kValueFields, add);
    std::ranges::for_each(kOtherControlsWithTips, add);
    tips.Send(TTM_ACTIVATE, TRUE);
}

void CTrevisDlg::OnClick(int id) {
    // clang-format off
    switch (id) {
        case IDC_MOVE_TO:           return OnMoveTo();
        case IDC_REMOVE_POSITION:   return OnRemovePosition();
        case IDC_SAVE_POSITION:     return OnSavePosition();
        case IDC_SET_X:             return OnSetAxis(kAzimuth);
        case IDC_SET_Y:             return OnSetAxis(kElevation);
        case IDC_SET_F:             return OnSetAxis(kFocus);
        case IDC_SET_HOME:          return OnSetHome();
        case IDC_HOME:              return OnHome();
        case IDC_OPTIMIZE:          return OnOptimize();
        case IDC_SAVE_VALUES:       return OnSaveValues();
        case IDC_RESTORE_VALUES:    return RestoreMovementValues();
        case IDC_APPLY_VALUES:      return ApplyMovementValues();
        case IDC_INVERT_X:          return OnInvert(id, values_.x);
        case IDC_INVERT_Y:          return OnInvert(id, values_.y);
        case IDC_TOGGLE_JOYSTICK:   return ToggleJoystick();
        case IDC_TOGGLE_PROPERTIES: return ToggleProperties();
        default:                    return OnJog(id);
    }
    // clang-format on
}

void CTrevisDlg::OnNotification(int id, int code) {
    if (id == IDC_JOYSTICKS && code == CBN_SELCHANGE) SelectJoystick(ComboOf(id).Selection());
    if (code == EN_CHANGE && std::ranges::count(kValueFields, id) > 0) SetDirty(true);
}

std::optional<LRESULT> CTrevisDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != MM_JOY1MOVE && message != MM_JOY2MOVE) return std::nullopt;
    if (capturedJoystick_ && capturedJoystick_->IsReporting()) {
        OnJoystickMove({LOWORD(lParam), HIWORD(lParam)}, wParam);
    }
    return 0;
}

void CTrevisDlg::OnShow(bool shown) {
    hidden_ = !shown;
    if (hidden_) {
        worker_.PauseWorker();
    } else if (pausingHandlers_ == 0) {
        worker_.ResumeWorker();
    }
}

// Behind a message box the panel can be hidden, shown or used again, and none of that may let the
// stick interfere with the action. False, with the action not taken, when the worker did not come
// to rest.
bool CTrevisDlg::WhilePaused(const std::function<void()>& action) {
    ++pausingHandlers_;
    const ScopeExit resume([this] {
        if (--pausingHandlers_ == 0 && !hidden_) worker_.ResumeWorker();
    });
    if (!worker_.PauseWorker()) return false;
    action();
    return true;
}

// A worker that does not come to rest is still in a move that its stepper server does not end, and
// the telescope is then left where it is.
void CTrevisDlg::MoveWhilePaused(const std::function<void()>& move) {
    if (!WhilePaused(move)) ShowMoveError();
}

void CTrevisDlg::OnClose() {
    constexpr UINT kStyle = MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND;
    if (!dirty_ ||
        ui::ShowMessage(Window(), StringResource(IDS_ASK_CLOSE), ui::AppTitle(), kStyle) == IDYES) {
        Destroy();
    }
}

void CTrevisDlg::OnDestroy() {
    ReleaseJoystick();
    worker_.StopWorker();
}

void CTrevisDlg::ToggleJoystick() {
    joystickShown_ = !joystickShown_;
    propertiesShown_ = false;
    ShowWidth(joystickShown_);
}

void CTrevisDlg::ToggleProperties() {
    propertiesShown_ = !propertiesShown_;
    ShowWidth(true);
}

void CTrevisDlg::ShowWidth(bool withStatus) {
    ItemOf(IDC_TOGGLE_JOYSTICK).SetText(withStatus ? "Joystick <<" : "Joystick >>");
    ItemOf(IDC_TOGGLE_PROPERTIES).SetText(propertiesShown_ ? "Properties <<" : "Properties >>");
    const int firstHiddenGroup = withStatus ? IDC_SETTINGS_GROUP : IDC_STATUS_GROUP;
    SetWidth(propertiesShown_ ? fullWidth_ : WidthUpTo(firstHiddenGroup));
}

std::string CTrevisDlg::StringResource(int id) {
    std::array<char, 256> text{};
    LoadStringA(ThisModule(), static_cast<UINT>(id), text.data(), static_cast<int>(text.size()));
    return text.data();
}
