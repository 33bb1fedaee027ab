#include "tests/support/window.h"

#include <gtest/gtest.h>

#include <array>

namespace test {
namespace {

BOOL CALLBACK Collect(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

void Notify(const ui::Item& item, WORD code) {
    const HWND control = item.Window();
    SendMessageA(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
                 reinterpret_cast<LPARAM>(control));
}

void Hold(UINT key, bool down) {
    std::array<BYTE, 256> keys{};
    keys.at(key) = down ? 0x80 : 0;
    SetKeyboardState(keys.data());
}

}  // namespace

void Pump() {
    for (MSG message; PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

std::vector<HWND> ThreadWindows() {
    std::vector<HWND> windows;
    EnumThreadWindows(GetCurrentThreadId(), Collect, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

Window::Window(const std::string& caption) {
    for (const HWND window : ThreadWindows()) {
        if (handle_ == nullptr && ui::Item(window).Text() == caption) handle_ = window;
    }
}

int Window::Width() const {
    RECT rect{};
    GetWindowRect(handle_, &rect);
    return rect.right - rect.left;
}

ui::Item Window::operator[](int id) const {
    const HWND control = GetDlgItem(handle_, id);
    EXPECT_NE(control, nullptr) << "no control " << id;
    return ui::Item(control);
}

std::vector<std::string> Window::Entries(int comboId) const {
    const ui::ComboBox combo = Combo(comboId);
    std::vector<std::string> entries;
    for (int i = 0; i < combo.Count(); ++i) entries.push_back(combo.Entry(i));
    return entries;
}

void Window::Click(int id) const {
    const ui::Item button = (*this)[id];
    if (button.IsEnabled()) button.Send(BM_CLICK);
}

void Window::Type(int id, const std::string& text) const {
    const ui::Item field = (*this)[id];
    if (field.IsEnabled()) field.SetText(text);
}

void Window::Choose(int comboId, const std::string& entry) const {
    const ui::ComboBox combo = Combo(comboId);
    if (!combo.IsEnabled()) return;
    const int index = combo.FindExact(entry);
    ASSERT_GE(index, 0) << "no entry " << entry;
    combo.Select(index);
    Notify(combo, CBN_SELENDOK);
    Notify(combo, CBN_SELCHANGE);
}

void Window::Press(UINT key, UINT modifier) const {
    constexpr LPARAM kAltIsDown = 1 << 29;
    const bool alt = modifier == VK_MENU;
    Pump();
    Hold(modifier, true);
    PostMessageA(IsChild(handle_, GetFocus()) ? GetFocus() : handle_,
                 alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, alt ? kAltIsDown : 0);
    Pump();
    Hold(modifier, false);
}

}  // namespace test
