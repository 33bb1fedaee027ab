#pragma once

#include <ole2.h>

#include <concepts>
#include <utility>

#include "clib/com/error.h"

namespace com {

// Owns one reference to an interface. A call through null raises E_POINTER.
template <class Interface>
class Ptr {
public:
    Ptr() = default;
    Ptr(std::nullptr_t) {}
    // Takes a reference of its own.
    explicit Ptr(Interface* object) : object_(object) {
        if (object_ != nullptr) object_->AddRef();
    }
    Ptr(const Ptr& other) : Ptr(other.object_) {}
    template <std::derived_from<Interface> Derived>
    Ptr(const Ptr<Derived>& other) : Ptr(other.Get()) {}
    Ptr(Ptr&& other) noexcept : object_(other.Detach()) {}
    ~Ptr() { Reset(); }

    Ptr& operator=(Ptr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }

    Interface* operator->() const {
        if (object_ == nullptr) Raise(E_POINTER);
        return object_;
    }
    explicit operator bool() const { return object_ != nullptr; }
    Interface* Get() const { return object_; }

    // For an out parameter that hands over a reference.
    Interface** Put() {
        Reset();
        return &object_;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }

    Interface* Detach() { return std::exchange(object_, nullptr); }
    void Reset() {
        if (Interface* object = Detach()) object->Release();
    }

private:
    Interface* object_ = nullptr;
};

// Null for a null object or one without the interface; any other failure raises.
template <class Interface>
Ptr<Interface> Query(IUnknown* object) {
    Ptr<Interface> result;
    if (object == nullptr) return result;
    const HRESULT outcome = object->QueryInterface(__uuidof(Interface), result.PutVoid());
    if (outcome != E_NOINTERFACE) Check(outcome);
    return result;
}

template <class Interface, class Other>
Ptr<Interface> Query(const Ptr<Other>& object) {
    return Query<Interface>(object.Get());
}

}  // namespace com
