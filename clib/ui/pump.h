#pragma once

#include <windows.h>

namespace ui {

// Handles the messages that wait in this thread's queue. A request to quit is left to the loop
// that it is meant for.
inline void PumpMessages() {
    for (MSG message; PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);) {
        if (message.message == WM_QUIT) return PostQuitMessage(static_cast<int>(message.wParam));
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

}  // namespace ui
