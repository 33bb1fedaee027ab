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
    explicit Bstr(std::string_view text) : value_(SysAllocString(text::Widen(text).c_str())) {
        if (value_ == nullptr) throw std::bad_alloc();
    }
    Bstr(Bstr&& other) noexcept : value_(other.Detach()) {}
    ~Bstr() { SysFreeString(value_); }

    BSTR Get() const { return value_; }
    std::string Text() const { return text::Narrow(value_); }

    BSTR* Put() {
        SysFreeString(Detach());
        return &value_;
    }
    BSTR Detach() { return std::exchange(value_, nullptr); }

private:
    BSTR value_ = nullptr;
};

}  // namespace com
