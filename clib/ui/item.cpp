#include "clib/ui/item.h"

namespace ui {

std::string Item::Text() const {
    const int length = GetWindowTextLengthA(window_);
    std::string text(static_cast<size_t>(length), '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(window_, text.data(), length + 1)));
    return text;
}

void Item::Focus() const {
    SendMessageA(GetParent(window_), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(window_), TRUE);
}

std::string ComboBox::Entry(int index) const {
    const LRESULT length = Send(CB_GETLBTEXTLEN, static_cast<WPARAM>(index));
    if (length <= 0) return {};
    std::string text(static_cast<size_t>(length), '\0');
    Send(CB_GETLBTEXT, static_cast<WPARAM>(index), text.data());
    return text.c_str();  // the length may have been an overestimate
}

}  // namespace ui
