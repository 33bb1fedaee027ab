#pragma once

#include <windows.h>

#include <functional>
#include <optional>

namespace ui {

// Gives a result for the messages that it handles, and none for those that it leaves alone.
using MessageHandler = std::function<std::optional<LRESULT>(UINT message, WPARAM, LPARAM)>;

// Sees a window's messages before the window does, until either of the two goes.
class Subclass {
public:
    Subclass(HWND window, MessageHandler handler);
    Subclass(const Subclass&) = delete;
    Subclass& operator=(const Subclass&) = delete;
    ~Subclass() { Detach(); }

    // Null once the window is gone.
    HWND Window() const { return window_; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR self, DWORD_PTR);
    void Detach();

    HWND window_;
    MessageHandler handler_;
};

}  // namespace ui
