#include "port/port_control.h"

#include "port/resource.h"
#include "port/settings.h"

CPortControl::CPortControl() : Panel(IDD_PORT_CONTROL) {}

void CPortControl::Exchange(ui::Fields& fields) {
    for (int bit = 0; bit < kShownBits; ++bit) fields.Check(IDC_BIT_0 + bit, states_[bit]);
}

void CPortControl::OnInitDialog() {
    CIniHelper settings(kOutPortSection);
    for (int bit = 0; bit < kShownBits; ++bit) Label(bit, BitName(settings, bit));
}

void CPortControl::OnClick(int id) {
    const int bit = id - IDC_BIT_0;
    if (bit < 0 || bit >= kShownBits || !ReadFields()) return;
    const bool on = states_[bit];
    Bound().SwitchBit(bit, on);
    if (const std::optional<int> partner = LampPartnerOf(bit)) {
        Bound().SwitchBit(*partner, !on);
        Refresh();
    }
}

void CPortControl::OnShow(bool shown) {
    if (shown) Refresh();
}

void CPortControl::OnActivate(bool active) {
    if (active) Refresh();
}

void CPortControl::Label(int bit, const std::string& name) {
    const ui::Item box = ItemOf(IDC_BIT_0 + bit);
    box.SetText(name);
    const std::string role = text::Lower(name);
    // That line belongs to the grating drive.
    if (text::Contains(role, "grating control")) box.Enable(false);
    if (text::Contains(role, "lamp on")) lampOnBit_ = bit;
    if (text::Contains(role, "lamp off")) lampOffBit_ = bit;
}

std::optional<int> CPortControl::LampPartnerOf(int bit) const {
    if (bit == lampOnBit_) return lampOffBit_;
    if (bit == lampOffBit_) return lampOnBit_;
    return std::nullopt;
}

void CPortControl::Refresh() {
    for (int bit = 0; bit < kShownBits; ++bit) states_[bit] = Bound().GetBit(bit);
    WriteFields();
}
