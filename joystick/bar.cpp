#include "joystick/bar.h"

#include <algorithm>
#include <cstdint>

#include "clib/ui/paint.h"

namespace {

constexpr COLORREF kDarkBlue = RGB(0, 0, 0x80);
constexpr int kMargin = 5;  // pixels

RECT InnerArea(HWND control) {
    RECT area{};
    GetWindowRect(control, &area);
    POINT origin{};
    ClientToScreen(control, &origin);
    OffsetRect(&area, -origin.x, -origin.y);
    InflateRect(&area, -kMargin, -kMargin);
    return area;
}

}  // namespace

CBar::CBar() : brush_(CreateSolidBrush(kDarkBlue)) {}

void CBar::Attach(HWND control) {
    full_.reset();
    control_.emplace(control,
                     ui::Painter(control, [this](HDC device, const RECT&) { Paint(device); }));
}

bool CBar::SetDirection(unsigned direction) {
    if (direction > kRightToLeft) return false;
    direction_ = static_cast<Direction>(direction);
    Redraw();
    return true;
}

void CBar::SetColor(COLORREF color) {
    brush_.reset(CreateSolidBrush(color));
    Redraw();
}

void CBar::SetRange(int from, int to) {
    if (from < 0 || to < 0) return;
    minimum_ = from;
    span_ = to - from;
    Redraw();
}

void CBar::SetPos(int value) {
    position_ = static_cast<int>(
        std::clamp<int64_t>(int64_t{value} - minimum_, std::min(span_, 0), std::max(span_, 0)));
    Redraw();
}

void CBar::Redraw() const {
    // A null window would mean the whole desktop.
    if (!control_ || control_->Window() == nullptr) return;
    RedrawWindow(control_->Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CBar::Paint(HDC device) {
    if (!full_) full_ = InnerArea(control_->Window());
    if (IsRectEmpty(&*full_)) return;
    const RECT filled = FilledPart(*full_);
    FillRect(device, &filled, brush_.get());
    RECT rest{};
    if (SubtractRect(&rest, &*full_, &filled)) {
        FillRect(device, &rest, GetSysColorBrush(COLOR_BTNFACE));
    }
}

RECT CBar::FilledPart(RECT full) const {
    const int across = Extent(full.right - full.left);
    const int along = Extent(full.bottom - full.top);
    if (direction_ == kBottomUp) full.top = full.bottom - along;
    if (direction_ == kTopDown) full.bottom = full.top + along;
    if (direction_ == kLeftToRight) full.right = full.left + across;
    if (direction_ == kRightToLeft) full.left = full.right - across;
    return full;
}

int CBar::Extent(int size) const {
    if (span_ == 0) return 0;
    // A position that was set for an earlier range may lie outside this one.
    return static_cast<int>(std::clamp<int64_t>(int64_t{size} * position_ / span_, 0, size));
}
