#include "clib/com/create.h"

namespace com {

HRESULT CreateRunning(REFCLSID clsid, REFIID iid, void** result) noexcept {
    *result = nullptr;
    Ptr<IUnknown> identity;
    HRESULT outcome =
        CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, identity.PutVoid());
    if (SUCCEEDED(outcome)) outcome = OleRun(identity.Get());
    if (SUCCEEDED(outcome)) outcome = identity.Get()->QueryInterface(iid, result);
    return outcome;
}

Ptr<IDispatch> CreateByProgId(const wchar_t* progId) {
    CLSID clsid;
    Check(CLSIDFromProgID(progId, &clsid));
    Ptr<IDispatch> result;
    Check(CreateRunning(clsid, IID_IDispatch, result.PutVoid()));
    return result;
}

}  // namespace com
