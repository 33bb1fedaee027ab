#pragma once

#include "clib/com/instance.h"

namespace test {

// While this lives, creating the class on this thread fails with the code. For the classes of our
// own servers; sim::Fail does the same for the stand-ins.
class BrokenClass {
public:
    explicit BrokenClass(REFCLSID clsid, HRESULT code = REGDB_E_CLASSNOTREG) {
        com::Check(CoRegisterClassObject(clsid, com::Make<Factory>(code).Get(),
                                         CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_));
    }
    BrokenClass(const BrokenClass&) = delete;
    BrokenClass& operator=(const BrokenClass&) = delete;
    ~BrokenClass() { CoRevokeClassObject(cookie_); }

private:
    class Factory : public IClassFactory {
    public:
        explicit Factory(HRESULT code) : code_(code) {}

        STDMETHODIMP CreateInstance(IUnknown*, REFIID, void** result) override {
            *result = nullptr;
            return code_;
        }
        STDMETHODIMP LockServer(BOOL) override { return S_OK; }
        IUnknown* FindInterface(REFIID iid) { return iid == IID_IClassFactory ? this : nullptr; }

    private:
        HRESULT code_;
    };

    DWORD cookie_ = 0;
};

}  // namespace test
