#pragma once

#include <functional>

#include "clib/com/boundary.h"
#include "clib/com/instance.h"

namespace test {

// While this lives, creating the class on this thread gives what the function makes, or fails with
// what it raises.
class SubstituteClass {
public:
    using Maker = std::function<com::Ptr<IUnknown>()>;

    SubstituteClass(REFCLSID clsid, Maker make) {
        com::Check(CoRegisterClassObject(clsid, com::Make<Factory>(std::move(make)).Get(),
                                         CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_));
    }
    SubstituteClass(const SubstituteClass&) = delete;
    SubstituteClass& operator=(const SubstituteClass&) = delete;
    ~SubstituteClass() { CoRevokeClassObject(cookie_); }

private:
    class Factory : public IClassFactory {
    public:
        explicit Factory(Maker make) : make_(std::move(make)) {}

        STDMETHODIMP CreateInstance(IUnknown*, REFIID iid, void** result) override {
            *result = nullptr;
            return com::Guard([&] { com::Check(make_()->QueryInterface(iid, result)); });
        }
        STDMETHODIMP LockServer(BOOL) override { return S_OK; }
        IUnknown* FindInterface(REFIID iid) { return iid == IID_IClassFactory ? this : nullptr; }

    private:
        Maker make_;
    };

    DWORD cookie_ = 0;
};

}  // namespace test
