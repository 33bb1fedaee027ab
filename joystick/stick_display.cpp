#include "joystick/stick_display.h"

#include "clib/text.h"
#include "clib/ui/item.h"
#include "joystick/resource.h"

namespace {

constexpr COLORREF kBlue = RGB(0, 0, 0xE0);
constexpr COLORREF kRed = RGB(0xF0, 0, 0);

// Each half begins to fill where the dead zone ends.
void ShareAxis(const StickAxis& axis, CBar& lower, CBar& upper) {
    lower.SetRange(axis.Centre() - axis.DeadZone(), axis.Min());
    upper.SetRange(axis.Centre() + axis.DeadZone(), axis.Max());
}

}  // namespace

void StickDisplay::Attach(HWND panel) {
    panel_ = panel;
    const auto attach = [&](CBar& bar, int id, COLORREF color, CBar::Direction direction) {
        bar.Attach(GetDlgItem(panel, id));
        bar.SetColor(color);
        bar.SetDirection(direction);
    };
    attach(up_, IDC_UP_BAR, kBlue, CBar::kBottomUp);
    attach(down_, IDC_DOWN_BAR, kBlue, CBar::kTopDown);
    attach(left_, IDC_LEFT_BAR, kBlue, CBar::kRightToLeft);
    attach(right_, IDC_RIGHT_BAR, kBlue, CBar::kLeftToRight);
    attach(button_, IDC_BUTTON_LAMP, kBlue, CBar::kLeftToRight);
    attach(set1_, IDC_SET_1_LAMP, kRed, CBar::kLeftToRight);
    attach(set2_, IDC_SET_2_LAMP, kRed, CBar::kLeftToRight);
    for (CBar* lamp : {&button_, &set1_, &set2_}) lamp->SetRange(0, 1);
    button_.SetPos(1);
}

void StickDisplay::ShowRanges(const Calibration& stick) {
    ShareAxis(stick.x, left_, right_);
    ShareAxis(stick.y, down_, up_);
}

void StickDisplay::ShowButtons(bool moving, bool set2) {
    set1_.SetPos(!set2);
    set2_.SetPos(set2);
    button_.SetPos(moving);
}

void StickDisplay::Show(const Deflection& deflection) {
    for (CBar* bar : {&up_, &down_}) bar->SetPos(deflection.Position().y);
    for (CBar* bar : {&left_, &right_}) bar->SetPos(deflection.Position().x);
    ui::Item(GetDlgItem(panel_, IDC_X_SPEED)).SetText(text::Format("%d", deflection.Speed().x));
    ui::Item(GetDlgItem(panel_, IDC_Y_SPEED)).SetText(text::Format("%d", deflection.Speed().y));
}
