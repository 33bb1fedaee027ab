#pragma once

#include "clib/ui/subclass.h"

namespace ui {

// A handler for a Subclass that takes over the painting of the window's client area.
MessageHandler Painter(HWND window, std::function<void(HDC device, const RECT& bounds)> paint);

}  // namespace ui
