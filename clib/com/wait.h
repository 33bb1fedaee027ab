#pragma once

#include "clib/com/handle.h"

namespace com {

// Waits for an event or a thread, and serves COM calls meanwhile: the other thread may be calling
// an object that lives in this one's apartment.
inline void Await(const Handle& object, DWORD timeout = INFINITE) {
    HANDLE handle = object.get();
    DWORD index = 0;
    const HRESULT outcome = CoWaitForMultipleHandles(0, timeout, 1, &handle, &index);
    if (FAILED(outcome) && outcome != RPC_S_CALLPENDING) WaitForSingleObject(handle, timeout);
}

}  // namespace com
