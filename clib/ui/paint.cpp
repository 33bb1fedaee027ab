#include "clib/ui/paint.h"

#include "clib/scope_exit.h"

namespace ui {

MessageHandler Painter(HWND window, std::function<void(HDC device, const RECT& bounds)> paint) {
    return [window, paint](UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_PAINT && message != WM_PRINTCLIENT) return std::nullopt;
        RECT bounds{};
        GetClientRect(window, &bounds);
        if (wParam != 0) {
            paint(reinterpret_cast<HDC>(wParam), bounds);
            return 0;
        }
        PAINTSTRUCT painting;
        const HDC device = BeginPaint(window, &painting);
        const ScopeExit end([&] { EndPaint(window, &painting); });
        paint(device, bounds);
        return 0;
    };
}

}  // namespace ui
