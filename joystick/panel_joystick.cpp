// The panel's movement values, its list of joysticks, and what it does with their reports.
#include "clib/com/call.h"
#include "joystick/panel.h"
#include "joystick/resource.h"

namespace {

constexpr char kDeviceKey[] = "DeviceNo";  // an entry of the list, not a joystick's id
constexpr int kNoEntry = -1;
constexpr unsigned kRangeWithoutJoystick = 65536;

}  // namespace

void CTrevisDlg::SetDirty(bool dirty) {
    dirty_ = dirty;
    for (const int id : {IDC_SAVE_VALUES, IDC_RESTORE_VALUES, IDC_APPLY_VALUES}) {
        ItemOf(id).Enable(dirty);
    }
}

void CTrevisDlg::OnInvert(int id, AxisValues& axis) {
    axis.invert = ItemOf(id).IsChecked();
    SetDirty(true);
}

void CTrevisDlg::OnSaveValues() {
    if (ui::Ask(Window(), StringResource(IDS_ASK_SAVE))) SaveMovementValues();
}

void CTrevisDlg::RestoreMovementValues() {
    if (ui::Ask(Window(), StringResource(IDS_ASK_RESTORE))) LoadMovementValues();
}

void CTrevisDlg::LoadMovementValues() {
    const long azimuth = com::Call(Tele(), &ITelescope::get_AzimuthMotorNumber);
    const long elevation = com::Call(Tele(), &ITelescope::get_ElevationMotorNumber);
    const MovementValues values = MovementValues::Read(settings_);
    motors_ = Motors::Read(settings_, azimuth, elevation);
    values_ = values;
    ShowFields();
    ApplyMovementValues();
    SetDirty(false);
}

void CTrevisDlg::ApplyMovementValues() {
    const auto apply = [&] {
        if (ReadFields()) values_ = edited_;
        values_.OrderFrequencies();
        worker_.SetValues(motors_, values_);
        ShowFields();
    };
    // The worker takes the values at the start of a cycle, so they may go to one that is slow to
    // come to rest as well.
    if (!WhilePaused(apply)) apply();
    ItemOf(IDC_APPLY_VALUES).Enable(false);
}

void CTrevisDlg::SaveMovementValues() {
    ApplyMovementValues();
    if (values_.Write(settings_)) {
        SetDirty(false);
    } else {
        ui::ShowError(Window(), "The movement values could not be saved.");
    }
}

void CTrevisDlg::FillJoysticks() {
    const ui::ComboBox list = ComboOf(IDC_JOYSTICKS);
    joystickIds_.clear();
    const int count = JoystickCount();
    if (count == 0) list.Select(list.Add("No joystick driver!"));

    int firstReady = kNoEntry;
    for (int id = 0; id < count; ++id) {
        const JoystickState state = ProbeJoystick(id);
        if (state.kind == JoystickState::kError) {
            ui::ShowError(Window(), state.text);
            break;
        }
        const int entry = list.Add(state.text);
        joystickIds_.push_back(id);
        if (state.kind == JoystickState::kReady && firstReady == kNoEntry) firstReady = entry;
    }
    if (firstReady == kNoEntry) return;
    const int stored = settings_.GetInt(kJoystickSection, kDeviceKey, kNoEntry);
    SelectJoystick(stored >= 0 ? stored : firstReady);
}

void CTrevisDlg::SelectJoystick(int index) {
    const bool listed = index >= 0 && index < std::ssize(joystickIds_);
    const int id = listed ? joystickIds_[static_cast<size_t>(index)] : kNoJoystick;
    if (id == (capturedJoystick_ ? capturedJoystick_->Id() : kNoJoystick)) return;

    ReleaseJoystick();
    if (listed) RefreshJoystickEntry(index, id);
    settings_.WriteInt(kJoystickSection, kDeviceKey, listed ? index : kNoEntry);
    ComboOf(IDC_JOYSTICKS).Select(index);
    if (listed) {
        stick_ = capturedJoystick_.emplace(Window(), id).Stick();
    } else {
        stick_.x = stick_.y = StickAxis(0, kRangeWithoutJoystick);
    }
    display_.ShowRanges(stick_);
}

// The device may have been plugged in or out since the list was made.
void CTrevisDlg::RefreshJoystickEntry(int index, int id) {
    const JoystickState state = ProbeJoystick(id);
    if (state.kind != JoystickState::kError) {
        const ui::ComboBox list = ComboOf(IDC_JOYSTICKS);
        list.Send(CB_DELETESTRING, static_cast<WPARAM>(index));
        list.Send(CB_INSERTSTRING, static_cast<WPARAM>(index), state.text.c_str());
    }
    if (state.kind != JoystickState::kReady) ui::ShowError(Window(), state.text);
}

// No report will say that the button was let go, so the telescope has to be halted here.
void CTrevisDlg::ReleaseJoystick() {
    capturedJoystick_.reset();
    Halt();
}

void CTrevisDlg::OnJoystickMove(StickPosition reading, WPARAM buttons) {
    const bool moving = (buttons & JOY_BUTTON1) != 0;
    const bool set2 = (buttons & JOY_BUTTON2) != 0;
    display_.ShowButtons(moving, set2);
    moving ? ComputeSpeeds(reading, set2) : Halt();
    if (std::exchange(joystickMoving_, moving) && !moving) RefreshPositions();
}

void CTrevisDlg::ComputeSpeeds(StickPosition reading, bool set2) {
    Steer(Deflection(stick_, values_, reading, set2));
}

void CTrevisDlg::Halt() {
    Steer(Deflection(stick_));
}

void CTrevisDlg::Steer(const Deflection& deflection) {
    // Speeds hold only for as long as the reports keep coming.
    const DWORD lifetime = capturedJoystick_ ? capturedJoystick_->Patience() : INFINITE;
    worker_.SetSpeeds(deflection.Speed(), lifetime);
    display_.Show(deflection);
}
