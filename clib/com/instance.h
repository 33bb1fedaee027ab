#pragma once

#include <atomic>
#include <utility>

#include "clib/com/lifetime.h"
#include "clib/com/ptr.h"

namespace com {

// Completes a class to a COM object by adding IUnknown, aggregation included. The class names its
// interfaces through `IUnknown* FindInterface(REFIID)`.
template <class Class>
class Instance final : private Destructible, public Class {
public:
    // Gives the object's own identity, which an outer object needs; `prepare` sees the object
    // before anyone else does.
    template <class Prepare, class... Arguments>
    static Ptr<IUnknown> Make(IUnknown* outer, Prepare prepare, Arguments&&... arguments) {
        auto* object = new Instance(outer, std::forward<Arguments>(arguments)...);
        Ptr<IUnknown> identity(&object->identity_);
        prepare(*object);
        return identity;
    }

    STDMETHODIMP QueryInterface(REFIID iid, void** result) override {
        return outer_->QueryInterface(iid, result);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return outer_->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return outer_->Release(); }

private:
    class Identity final : public IUnknown {
    public:
        explicit Identity(Instance& object) : object_(object) {}

        STDMETHODIMP QueryInterface(REFIID iid, void** result) override {
            if (result == nullptr) return E_POINTER;
            IUnknown* found = iid == IID_IUnknown ? this : object_.FindInterface(iid);
            *result = Ptr<IUnknown>(found).Detach();
            return found != nullptr ? S_OK : E_NOINTERFACE;
        }
        STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
        STDMETHODIMP_(ULONG) Release() override {
            const ULONG left = --references_;
            if (left == 0) {
                // A container may still take and drop references while the object winds up.
                references_ = 1;
                DestructionDelay::Destroy(&object_);
            }
            return left;
        }

    private:
        Instance& object_;
        std::atomic<ULONG> references_ = 0;
    };

    template <class... Arguments>
    explicit Instance(IUnknown* outer, Arguments&&... arguments)
        : Class(std::forward<Arguments>(arguments)...),
          outer_(outer != nullptr ? outer : &identity_) {}

    Identity identity_{*this};
    IUnknown* outer_;
};

// Makes an object that no class factory offers.
template <class Class, class... Arguments>
Ptr<Class> Make(Arguments&&... arguments) {
    Ptr<Class> result;
    Instance<Class>::Make(
        nullptr, [&](Class& object) { result = Ptr<Class>(&object); },
        std::forward<Arguments>(arguments)...);
    return result;
}

}  // namespace com
