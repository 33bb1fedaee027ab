#pragma once

#include <optional>

#include "clib/com/handle.h"
#include "clib/ui/subclass.h"

// Turns a static control into a bar that is filled by a value's share of a range. Every change is
// on the screen when its call returns.
class CBar {
public:
    enum Direction : unsigned { kBottomUp, kTopDown, kLeftToRight, kRightToLeft };

    CBar();

    // Takes over the painting of the control until that is destroyed. A bar may be set before it
    // has a control, and keeps its values from one control to the next.
    void Attach(HWND control);

    // False for a number that is no Direction.
    bool SetDirection(unsigned direction);
    void SetColor(COLORREF color);

    // The bar is empty at `from` and full at `to`, which may be the smaller. Ignored when either
    // is negative.
    void SetRange(int from, int to);
    void SetPos(int value);

private:
    void Redraw() const;
    void Paint(HDC device);
    RECT FilledPart(RECT full) const;
    int Extent(int size) const;

    int minimum_ = 0;
    int span_ = 65536;
    int position_ = 0;  // counts from the minimum
    Direction direction_ = kLeftToRight;
    com::Owner<HBRUSH, DeleteObject> brush_;
    std::optional<RECT> full_;  // measured at the first painting
    std::optional<ui::Subclass> control_;
};
