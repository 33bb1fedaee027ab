#include "clib/ui/subclass.h"

#include <commctrl.h>

#include "clib/com/boundary.h"
#include "clib/com/lifetime.h"

namespace ui {

Subclass::Subclass(HWND window, MessageHandler handler)
    : window_(window), handler_(std::move(handler)) {
    if (!SetWindowSubclass(window_, Procedure, reinterpret_cast<UINT_PTR>(this), 0)) {
        com::RaiseLastError();
    }
}

void Subclass::Detach() {
    if (window_ == nullptr) return;
    RemoveWindowSubclass(std::exchange(window_, nullptr), Procedure,
                         reinterpret_cast<UINT_PTR>(this));
}

LRESULT CALLBACK Subclass::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR self, DWORD_PTR) {
    const com::DestructionDelay delay;
    Subclass& subclass = *reinterpret_cast<Subclass*>(self);
    std::optional<LRESULT> result;
    if (message == WM_NCDESTROY) {
        subclass.Detach();
    } else {
        com::Guard([&] { result = subclass.handler_(message, wParam, lParam); });
    }
    return result ? *result : DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace ui
