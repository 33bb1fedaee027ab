#pragma once

#include <ole2.h>

#include <new>
#include <string>
#include <utility>

#include "clib/text.h"

namespace com {

class Bstr {
public:
    Bstr() = default;
    // Counted, so that a NUL in the text is kept with all that follows it.
    explicit Bstr(std::string_view text) {
        const std::wstring wide = text::Widen(text);
        value_ = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
        if (value_ == nullptr) throw std::bad_alloc();
    }
    Bstr(Bstr&& other) noexcept : value_(other.Detach()) {}
    ~Bstr() { SysFreeString(value_); }

    BSTR Get() const { return value_; }
    // All of it, up to its length and not to its first NUL.
    std::string Text() const {
        return text::Narrow(std::wstring_view(value_, SysStringLen(value_)));
    }

    BSTR* Put() {
        SysFreeString(Detach());
        return &value_;
    }
    BSTR Detach() { return std::exchange(value_, nullptr); }

private:
    BSTR value_ = nullptr;
};

}  // namespace com
