#pragma once

#include "clib/com/boundary.h"
#include "clib/com/dispatcher.h"

namespace com {

// The base of an object with dual interfaces. Scripts see the members of all of them.
template <class... Interfaces>
class Object : public Interfaces... {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** result) override = 0;
    STDMETHODIMP_(ULONG) AddRef() override = 0;
    STDMETHODIMP_(ULONG) Release() override = 0;

    STDMETHODIMP GetTypeInfoCount(UINT* count) final { return ReturnValue(count, 1u); }
    STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** result) final {
        return dispatcher_.GetTypeInfo(index, result);
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) final {
        return dispatcher_.GetIDsOfNames(names, count, ids);
    }
    STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
                        VARIANT* result, EXCEPINFO* exception, UINT* badArgument) override {
        return dispatcher_.Invoke(member, flags, parameters, result, exception, badArgument);
    }

protected:
    IUnknown* FindInterface(REFIID iid) { return dispatcher_.Find(iid); }

private:
    Dispatcher dispatcher_{{{__uuidof(Interfaces), static_cast<Interfaces*>(this)}...}};
};

}  // namespace com
