// Creating the objects of other servers.
#pragma once

#include "clib/com/ptr.h"

namespace com {

// Creates an object, puts it into the running state and asks it for an interface.
HRESULT CreateRunning(REFCLSID clsid, REFIID iid, void** result) noexcept;

// Raises on every failure but an unsupported interface, which gives null.
template <class Class, class Interface>
Ptr<Interface> Create() {
    Ptr<Interface> result;
    const HRESULT outcome = CreateRunning(__uuidof(Class), __uuidof(Interface), result.PutVoid());
    if (outcome != E_NOINTERFACE) Check(outcome);
    return result;
}

// Gives null on every failure.
template <class Class, class Interface>
Ptr<Interface> TryCreate() {
    Ptr<Interface> result;
    CreateRunning(__uuidof(Class), __uuidof(Interface), result.PutVoid());
    return result;
}

// For late-bound use. Raises on every failure.
Ptr<IDispatch> CreateByProgId(const wchar_t* progId);

}  // namespace com
