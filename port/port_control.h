#pragma once

#include <array>
#include <optional>

#include "clib/ui/shared_panel.h"
#include "port/controler_port.h"

// The operator's switches for the first outputs, labelled with their names from the settings.
class CPortControl : public ui::Panel<CControlerPort> {
public:
    CPortControl();

private:
    static constexpr int kShownBits = 16;

    void Exchange(ui::Fields& fields) override;
    void OnInitDialog() override;
    void OnClick(int id) override;
    void OnShow(bool shown) override;
    void OnActivate(bool active) override;

    void Label(int bit, const std::string& name);
    std::optional<int> LampPartnerOf(int bit) const;
    void Refresh();

    std::array<bool, kShownBits> states_{};

    // A lamp with one line that lights it and one that puts it out: the two are kept opposite.
    std::optional<int> lampOnBit_;
    std::optional<int> lampOffBit_;
};
