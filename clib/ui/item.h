// Views of the controls in a dialog. They own nothing, and do nothing once the window is gone.
#pragma once

#include <windows.h>

#include <string>

namespace ui {

class Item {
public:
    explicit Item(HWND window) : window_(window) {}

    HWND Window() const { return window_; }

    std::string Text() const;
    void SetText(const std::string& text) const { SetWindowTextA(window_, text.c_str()); }
    bool IsChecked() const { return Send(BM_GETCHECK) == BST_CHECKED; }
    void SetChecked(bool checked) const {
        Send(BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED);
    }
    bool IsEnabled() const { return IsWindowEnabled(window_); }
    void Enable(bool enabled) const { EnableWindow(window_, enabled); }

    // Also selects the text of an edit field, as the Tab key does.
    void Focus() const;

    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return SendMessageA(window_, message, wParam, lParam);
    }
    template <class Data>
    LRESULT Send(UINT message, WPARAM wParam, Data* data) const {
        return Send(message, wParam, reinterpret_cast<LPARAM>(data));
    }

private:
    HWND window_;
};

// Entries count from 0; -1 is no entry. Searches ignore letter case.
class ComboBox : public Item {
public:
    using Item::Item;

    void Clear() const { Send(CB_RESETCONTENT); }
    int Add(const std::string& entry) const { return Index(CB_ADDSTRING, 0, entry); }
    int Count() const { return static_cast<int>(Send(CB_GETCOUNT)); }
    std::string Entry(int index) const;

    int FindExact(const std::string& entry) const { return Index(CB_FINDSTRINGEXACT, -1, entry); }
    int FindPrefix(const std::string& start) const { return Index(CB_FINDSTRING, -1, start); }

    int Selection() const { return static_cast<int>(Send(CB_GETCURSEL)); }
    void Select(int index) const { Send(CB_SETCURSEL, static_cast<WPARAM>(index)); }

private:
    int Index(UINT message, int after, const std::string& text) const {
        return static_cast<int>(Send(message, static_cast<WPARAM>(after), text.c_str()));
    }
};

}  // namespace ui
