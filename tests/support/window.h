#pragma once

#include <string>
#include <vector>

#include "clib/ui/item.h"

namespace test {

// Runs a host's plain message loop until the queue is empty.
void Pump();

// The visible and hidden top-level windows of this thread.
std::vector<HWND> ThreadWindows();

// Works a dialog through its real controls, as an operator does.
class Window {
public:
    explicit Window(HWND handle) : handle_(handle) {}

    // The window of this thread with that caption; it need not exist.
    explicit Window(const std::string& caption);

    HWND Handle() const { return handle_; }
    bool Exists() const { return IsWindow(handle_); }
    bool IsVisible() const { return IsWindowVisible(handle_); }
    int Width() const;

    // Fails the test when there is no such control.
    ui::Item operator[](int id) const;
    ui::ComboBox Combo(int id) const { return ui::ComboBox((*this)[id].Window()); }
    std::vector<std::string> Entries(int comboId) const;

    // Like the operator, these can do nothing with a disabled control.
    void Click(int id) const;
    void Type(int id, const std::string& text) const;
    void Choose(int comboId, const std::string& entry) const;

    // Sends a key through the message queue to the control that has the focus.
    void Press(UINT key, UINT modifier = 0) const;

    void Close() const { SendMessageA(handle_, WM_CLOSE, 0, 0); }
    void Activate(bool active) const { SendMessageA(handle_, WM_ACTIVATE, active, 0); }
    void Tick(UINT_PTR timer) const { SendMessageA(handle_, WM_TIMER, timer, 0); }

private:
    HWND handle_ = nullptr;
};

}  // namespace test
