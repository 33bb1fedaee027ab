#pragma once

#include <array>
#include <initializer_list>

#include "clib/ui/shared_panel.h"
#include "pid/pid.h"

// The operator's panel of the regulators. The second diode array's group is folded away at first.
class CPIDControl : public ui::Panel<CPID> {
public:
    CPIDControl();

private:
    void Exchange(ui::Fields& fields) override;
    void OnInitDialog() override;
    void OnClick(int id) override;
    void OnActivate(bool active) override;

    void Send(std::initializer_list<int> indexes);
    void Reload();
    void RefreshActual();
    void SetCompact(bool compact);
    void EnableExpertFields(bool enabled);

    std::array<RegulatorState, kRegulators> regulators_{};
    int fullWidth_ = 0;
    int compactWidth_ = 0;
    bool compact_ = true;
};
