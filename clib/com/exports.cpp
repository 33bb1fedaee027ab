// The four entry points of every server, and its class factory.
#include <olectl.h>

#include "clib/com/boundary.h"
#include "clib/com/registration.h"
#include "clib/com/server.h"
#include "clib/module_dir.h"

namespace {

// A server stays loaded from its first load to the end of the process, whatever the host frees. The
// C++ runtime linked into each server keeps a record of every thread that ever called it, a handle
// or two and about a kilobyte, in lists that only its own thread's end or the process's end gives
// back. Unloaded and loaded again, the server would start a new runtime and lose the old records,
// at every round. Kept loaded, a server's process-wide state lives until the process ends, and what
// its last object must undo is undone by that object.
bool StayLoaded() noexcept {
    HMODULE self = nullptr;
    return GetModuleHandleExW(
               GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
               reinterpret_cast<LPCWSTR>(ThisModule()), &self) != FALSE;
}

[[maybe_unused]] const bool pinned = StayLoaded();

class ClassFactory : public IClassFactory {
public:
    explicit ClassFactory(const com::ClassEntry& entry) : entry_(entry) {}

    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** result) override {
        if (result == nullptr) return E_POINTER;
        *result = nullptr;
        if (outer != nullptr && iid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
        return com::Guard(
            [&] { com::Check(entry_.instantiate(entry_, outer)->QueryInterface(iid, result)); });
    }

    STDMETHODIMP LockServer(BOOL lock) override {
        lock ? com::LockModule() : com::UnlockModule();
        return S_OK;
    }

protected:
    IUnknown* FindInterface(REFIID iid) { return iid == IID_IClassFactory ? this : nullptr; }

private:
    const com::ClassEntry& entry_;
};

const com::ClassEntry& FindClass(REFCLSID clsid) {
    for (const com::ClassEntry& entry : com::ThisServer().classes) {
        if (entry.clsid == clsid) return entry;
    }
    com::Raise(CLASS_E_CLASSNOTAVAILABLE);
}

}  // namespace

STDAPI DllCanUnloadNow() {
    return com::IsModuleInUse() ? S_FALSE : S_OK;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** result) {
    if (result == nullptr) return E_POINTER;
    *result = nullptr;
    return com::Guard([&] {
        com::Check(com::Make<ClassFactory>(FindClass(clsid))->QueryInterface(iid, result));
    });
}

STDAPI DllRegisterServer() {
    return com::Guard([] { com::Register(com::ThisServer()); });
}

STDAPI DllUnregisterServer() {
    return com::Guard([] { com::Unregister(com::ThisServer()); });
}
