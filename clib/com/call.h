#pragma once

#include <string>
#include <tuple>
#include <type_traits>

#include "clib/com/bstr.h"
#include "clib/com/ptr.h"

namespace com {
namespace detail {

// In turns an argument into what its parameter takes, and owns it for the length of the call.
template <class Parameter>
struct In {
    Parameter value;
    Parameter Get() const { return value; }
};

template <>
struct In<BSTR> : Bstr {
    In(std::string_view text) : Bstr(text) {}
};

template <std::derived_from<IUnknown> Interface>
struct In<Interface*> {
    In(Interface* object) : value(object) {}
    template <class Other>
    In(const Ptr<Other>& object) : value(object.Get()) {}
    Interface* Get() const { return value; }
    Interface* value;
};

// Out receives a result and gives it in the form that C++ code wants.
template <class Value>
struct Out {
    Value value{};
    Value* Put() { return &value; }
    Value Take() { return value; }
};

template <>
struct Out<BSTR> : Bstr {
    std::string Take() { return Text(); }
};

template <std::derived_from<IUnknown> Interface>
struct Out<Interface*> : Ptr<Interface> {
    Ptr<Interface> Take() { return std::move(*this); }
};

}  // namespace detail

// Calls a method and raises when it fails. Texts go in and come out as 8-bit strings. When the
// last argument is left out, that parameter is the result:
//
//     const long motor = com::Call(stepper, &IStepperServer::GetMotorNumber, name);
template <class Object, class Interface, class... Parameters, class... Arguments>
auto Call(const Ptr<Object>& object, HRESULT (STDMETHODCALLTYPE Interface::*method)(Parameters...),
          const Arguments&... arguments) {
    using Signature = std::tuple<Parameters...>;
    Interface* target = object.operator->();
    const auto call = [&]<size_t... Index>(std::index_sequence<Index...>, auto... result) {
        Check((target->*method)(
            detail::In<std::tuple_element_t<Index, Signature>>(arguments).Get()..., result...));
    };
    if constexpr (sizeof...(Arguments) == sizeof...(Parameters)) {
        call(std::index_sequence_for<Arguments...>());
    } else {
        using Last = std::tuple_element_t<sizeof...(Arguments), Signature>;
        detail::Out<std::remove_pointer_t<Last>> result;
        call(std::index_sequence_for<Arguments...>(), result.Put());
        return result.Take();
    }
}

}  // namespace com
