#include "clib/ui/keyboard_hook.h"

#include "clib/com/error.h"
#include "clib/module_dir.h"
#include "clib/ui/message_box.h"

namespace ui {
namespace {

bool TakeKey(MSG& key) {
    const HWND dialog = GetAncestor(key.hwnd, GA_ROOT);
    if (GetPropA(dialog, kOwnDialogMark) != ThisModule()) return false;
    return SendMessageA(dialog, kTranslateAccelerator, 0, reinterpret_cast<LPARAM>(&key)) != 0 ||
           IsDialogMessageA(dialog, &key);
}

LRESULT CALLBACK OnGetMessage(int code, WPARAM removal, LPARAM lParam) {
    if (code == HC_ACTION && (removal & PM_REMOVE)) {
        MSG& message = *reinterpret_cast<MSG*>(lParam);
        const bool isKey = message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST;
        if (isKey && TakeKey(message)) message.message = WM_NULL;
    }
    return CallNextHookEx(nullptr, code, removal, lParam);
}

}  // namespace

com::Hook HookDialogKeys() {
    com::Hook hook(SetWindowsHookExA(WH_GETMESSAGE, OnGetMessage, nullptr, GetCurrentThreadId()));
    if (!hook) com::RaiseLastError();
    return hook;
}

}  // namespace ui
