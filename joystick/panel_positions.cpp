// The panel's buttons and keys that move the telescope or keep its positions.
#include "clib/com/call.h"
#include "clib/number.h"
#include "clib/text.h"
#include "joystick/panel.h"
#include "joystick/resource.h"

namespace {

constexpr char kCaption[] = "Telescope";
constexpr int kSlowJogSteps = 2;

// The three buttons of one direction.
struct JogButtons {
    int slow;
    int medium;
    int fast;
    TelescopeAxis axis;
    int sign;
};

constexpr JogButtons kJogButtons[] = {
    {IDC_RIGHT_SLOW, IDC_RIGHT_MEDIUM, IDC_RIGHT_FAST, kAzimuth, +1},
    {IDC_LEFT_SLOW, IDC_LEFT_MEDIUM, IDC_LEFT_FAST, kAzimuth, -1},
    {IDC_UP_SLOW, IDC_UP_MEDIUM, IDC_UP_FAST, kElevation, +1},
    {IDC_DOWN_SLOW, IDC_DOWN_MEDIUM, IDC_DOWN_FAST, kElevation, -1},
};

std::optional<double> JogLength(const JogButtons& buttons, int id, const AxisValues& values) {
    if (id == buttons.slow) return kSlowJogSteps;
    if (id == buttons.medium) return values.maxSteps2;
    if (id == buttons.fast) return values.maxSteps1;
    return std::nullopt;
}

}  // namespace

void CTrevisDlg::FillPositions() {
    const ui::ComboBox list = ComboOf(IDC_POSITIONS);
    list.Clear();
    for (int number = 1;; ++number) {
        const std::string name = com::Call(Tele(), &ITelescope::GetPosName, number);
        if (name.empty()) return;
        list.Add(name);
    }
}

void CTrevisDlg::RefreshPositions() {
    const auto read = [&](int axis) {
        return com::Call(Tele(), &ITelescope::GetTelescopePos, axis);
    };
    position_ = {read(kAzimuth), read(kElevation), read(kFocus)};
    ShowFields();
}

void CTrevisDlg::OnMoveTo() {
    MoveWhilePaused([&] {
        const std::string name = ItemOf(IDC_POSITIONS).Text();
        if (name.empty()) return;
        com::Call(Tele(), &ITelescope::Move, name);
        RefreshPositions();
    });
}

void CTrevisDlg::OnRemovePosition() {
    const std::string name = ItemOf(IDC_POSITIONS).Text();
    const std::string question =
        text::Format("Are you sure you want to delete position %s?", name.c_str());
    if (!ui::Ask(Window(), question, kCaption)) return;
    com::Call(Tele(), &ITelescope::RemovePos, name);
    FillPositions();
}

void CTrevisDlg::OnSavePosition() {
    const ui::ComboBox list = ComboOf(IDC_POSITIONS);
    const std::string name = list.Text();
    if (name.empty()) {
        ui::ShowError(Window(), "Please enter a position name!", "Position Control");
        return list.Focus();
    }
    const HRESULT outcome = Tele()->AddPos(com::Bstr(name).Get());
    com::Check(outcome);
    if (outcome == S_FALSE) {
        return ui::ShowError(
            Window(),
            "Nothing was saved: the home position is not known, or the settings cannot be written.",
            kCaption);
    }
    FillPositions();
    list.Select(list.FindExact(name));
    RefreshPositions();
    ui::ShowMessage(
        Window(), text::Format("The current position was successfully saved as %s.", name.c_str()),
        kCaption, MB_OK);
}

void CTrevisDlg::OnSetAxis(TelescopeAxis axis) {
    if (!ReadFields()) return;
    const int target = position_.at(static_cast<size_t>(axis));
    MoveWhilePaused(
        [&] { FinishMove(com::Call(Tele(), &ITelescope::SetTelescopePos, axis, target)); });
}

void CTrevisDlg::OnSetHome() {
    constexpr char kQuestion[] =
        "Do you really want to use the current telescope position as the new home position?";
    MoveWhilePaused([&] {
        if (!ui::Ask(Window(), kQuestion, kCaption)) return;
        com::Call(Tele(), &ITelescope::SetHome);
        RefreshPositions();
    });
}

void CTrevisDlg::OnHome() {
    constexpr char kQuestion[] = "Do you really want to move the telescope to home position?";
    MoveWhilePaused([&] {
        if (!ui::Ask(Window(), kQuestion, kCaption)) return;
        com::Call(Tele(), &ITelescope::Home);
        RefreshPositions();
    });
}

void CTrevisDlg::OnOptimize() {
    MoveWhilePaused([&] {
        com::Call(Tele(), &ITelescope::OptimizePos);
        RefreshPositions();
    });
}

void CTrevisDlg::OnJog(int id) {
    for (const JogButtons& buttons : kJogButtons) {
        const bool azimuth = buttons.axis == kAzimuth;
        const auto length = JogLength(buttons, id, azimuth ? values_.x : values_.y);
        if (!length) continue;
        const long motor = (azimuth ? motors_.azimuth : motors_.elevation).number;
        const int steps = number::ClampToInt(buttons.sign * *length);
        FinishMove(steppers_.MoveBy(motor, steps));
    }
}

void CTrevisDlg::FinishMove(long ok) {
    if (ok == 0) ShowMoveError();
    RefreshPositions();
}

void CTrevisDlg::ShowMoveError() {
    ui::ShowError(Window(), "An error occured during moving the telescope", "Telescope Control");
}
