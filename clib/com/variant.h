#pragma once

#include <ole2.h>

#include <string_view>

#include "clib/com/bstr.h"
#include "clib/com/ptr.h"

namespace com {

class Variant {
public:
    Variant() { VariantInit(&value_); }
    explicit Variant(int number) : Variant() {
        value_.vt = VT_INT;
        value_.intVal = number;
    }
    explicit Variant(std::string_view text) : Variant() {
        value_.bstrVal = Bstr(text).Detach();
        value_.vt = VT_BSTR;
    }
    explicit Variant(Ptr<IDispatch> object) : Variant() {
        value_.vt = VT_DISPATCH;
        value_.pdispVal = object.Detach();
    }
    Variant(Variant&& other) noexcept : value_(other.value_) { VariantInit(&other.value_); }
    ~Variant() { VariantClear(&value_); }

    // Raises when the value cannot be converted.
    static Variant Convert(const VARIANT& value, VARTYPE type) {
        Variant result;
        Check(VariantChangeTypeEx(result.Put(), const_cast<VARIANT*>(&value), LOCALE_INVARIANT, 0,
                                  type));
        return result;
    }

    const VARIANT& Get() const { return value_; }
    VARIANT* Put() {
        VariantClear(&value_);
        return &value_;
    }

private:
    VARIANT value_{};
};

}  // namespace com
