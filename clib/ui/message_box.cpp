#include "clib/ui/message_box.h"

#include "clib/module_dir.h"
#include "clib/text.h"

namespace ui {
namespace {

BOOL CALLBACK TakeIfMain(HWND window, LPARAM result) {
    const bool isMain = IsWindowVisible(window) && GetWindow(window, GW_OWNER) == nullptr &&
                        GetPropA(window, kOwnDialogMark) == nullptr;
    if (isMain) *reinterpret_cast<HWND*>(result) = window;
    return !isMain;
}

}  // namespace

std::string AppTitle() {
    const std::wstring path = ThisModulePath();
    const std::wstring file = path.substr(path.rfind(L'\\') + 1);
    return text::Narrow(file.substr(0, file.rfind(L'.')).c_str());
}

HWND MainWindow() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), TakeIfMain, reinterpret_cast<LPARAM>(&found));
    return found;
}

int ShowMessage(HWND owner, const std::string& text, const std::string& caption, UINT style) {
    // Without an owner nothing would keep the operator from starting a second action meanwhile.
    if (owner == nullptr) style |= MB_TASKMODAL;
    return MessageBoxA(owner, text.c_str(), caption.c_str(), style);
}

void ShowError(HWND owner, const std::string& text, const std::string& caption) {
    ShowMessage(owner, text, caption, MB_OK | MB_ICONERROR);
}

void ShowHint(HWND owner, const std::string& text, const std::string& caption) {
    ShowMessage(owner, text, caption, MB_OK | MB_ICONEXCLAMATION);
}

bool Ask(HWND owner, const std::string& text, const std::string& caption) {
    return ShowMessage(owner, text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

}  // namespace ui
