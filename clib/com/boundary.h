// The one place where an exception becomes the result of a COM method.
#pragma once

#include <type_traits>

#include "clib/com/bstr.h"
#include "clib/com/ptr.h"

namespace com {

// Runs an action and drops what it gives.
template <class Action>
HRESULT Guard(Action&& action) noexcept {
    try {
        action();
        return S_OK;
    } catch (...) {
        return CurrentErrorCode();
    }
}

// Clears the result, then stores what the action gives: true as 1, a text as a new BSTR, an
// interface with a reference for the caller.
template <class Result, class Action>
HRESULT Return(Result* result, Action&& action) noexcept {
    if (result == nullptr) return E_POINTER;
    *result = Result{};
    return Guard([&] {
        if constexpr (std::is_same_v<Result, BSTR>) {
            *result = Bstr(action()).Detach();
        } else if constexpr (std::is_convertible_v<Result, IUnknown*>) {
            *result = action().Detach();
        } else {
            *result = action();
        }
    });
}

// For a value that is at hand and cannot fail.
template <class Result, class Value>
HRESULT ReturnValue(Result* result, const Value& value) noexcept {
    return Return(result, [&] { return value; });
}

}  // namespace com
