#include "pid/pid_control.h"

#include "clib/text.h"
#include "pid/resource.h"

namespace {

constexpr std::array<int, kRegulators> kFirstIds{IDC_PELTIER1, IDC_PELTIER2, IDC_SPECTRO};

}  // namespace

CPIDControl::CPIDControl() : Panel(IDD_PID_CONTROL) {}

void CPIDControl::Exchange(ui::Fields& fields) {
    for (int index = 0; index < kRegulators; ++index) {
        const int first = kFirstIds[index];
        RegulatorValues& values = regulators_[index].values;
        fields.Check(first + OFFSET_ENABLED, values.on);
        fields.Number(first + OFFSET_SET, values.setTemperature);
        fields.Number(first + OFFSET_SAMPLE_TIME, values.sampleTime, {0, ui::kFieldLimit});
        fields.Number(first + OFFSET_Q0, values.q0);
        fields.Number(first + OFFSET_Q1, values.q1);
        fields.Number(first + OFFSET_Q2, values.q2);
    }
}

void CPIDControl::OnInitDialog() {
    fullWidth_ = Width();
    compactWidth_ = WidthUpTo(IDC_PELTIER2_GROUP);
    SetCompact(true);
    EnableExpertFields(false);
    Reload();
}

void CPIDControl::OnClick(int id) {
    switch (id) {
        case IDC_PELTIER1 + OFFSET_ENABLED:
            return Send({0});
        case IDC_PELTIER2 + OFFSET_ENABLED:
            return Send({1});
        case IDC_SPECTRO + OFFSET_ENABLED:
            return Send({2});
        case IDC_SET_VALUES:
            return Send({0, 1, 2});
        case IDC_REFRESH_ACTUAL:
            return RefreshActual();
        case IDC_RELOAD:
            return Reload();
        case IDC_FOLD:
            return SetCompact(!compact_);
        case IDC_EXPERT_MODE:
            return EnableExpertFields(ItemOf(IDC_EXPERT_MODE).IsChecked());
    }
}

void CPIDControl::OnActivate(bool active) {
    if (active) Reload();
}

void CPIDControl::Send(std::initializer_list<int> indexes) {
    if (!ReadFields()) return;
    // The end of an error message activates the panel, whose reload replaces what was typed.
    const auto typed = regulators_;
    for (const int index : indexes) Bound().SetPID(index, typed[index].values);
    Reload();
}

void CPIDControl::Reload() {
    for (int index = 0; index < kRegulators; ++index) {
        if (const auto state = Bound().QueryPID(index)) regulators_[index] = *state;
    }
    RefreshActual();
    WriteFields();
}

void CPIDControl::RefreshActual() {
    for (int index = 0; index < kRegulators; ++index) {
        double& actual = regulators_[index].actualTemperature;
        if (const auto state = Bound().QueryPID(index)) actual = state->actualTemperature;
        ItemOf(kFirstIds[index] + OFFSET_ACTUAL).SetText(text::Format("%.2f", actual));
    }
}

void CPIDControl::SetCompact(bool compact) {
    compact_ = compact;
    SetWidth(compact ? compactWidth_ : fullWidth_);
    ItemOf(IDC_FOLD).SetText(compact ? "PDA2 >>" : "PDA2 <<");
}

void CPIDControl::EnableExpertFields(bool enabled) {
    for (const int offset : {OFFSET_SAMPLE_TIME, OFFSET_Q0, OFFSET_Q1, OFFSET_Q2}) {
        for (const int first : kFirstIds) ItemOf(first + offset).Enable(enabled);
    }
}
