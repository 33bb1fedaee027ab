#pragma once

#include <string>

#include "clib/com/handle.h"
#include "clib/text.h"

// The corners of what a control paints in a colour, as "left,top right,bottom"; empty for nothing.
inline std::string PaintedArea(HWND control, COLORREF color) {
    constexpr int kSize = 128;
    const BITMAPINFO format{{sizeof(BITMAPINFOHEADER), kSize, kSize, 1, 32}};
    const com::Owner<HBITMAP, DeleteObject> picture(
        CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, nullptr, nullptr, 0));
    const com::Owner<HDC, DeleteDC> device(CreateCompatibleDC(nullptr));
    SelectObject(device.get(), picture.get());
    SendMessageA(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(device.get()), PRF_CLIENT);

    RECT area{};
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const RECT pixel{x, y, x + 1, y + 1};
            if (GetPixel(device.get(), x, y) == color) UnionRect(&area, &area, &pixel);
        }
    }
    if (IsRectEmpty(&area)) return "";
    return text::Format("%ld,%ld %ld,%ld", area.left, area.top, area.right, area.bottom);
}
