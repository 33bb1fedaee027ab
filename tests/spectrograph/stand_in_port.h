#pragma once

#include "clib/com/object.h"
#include "idl/KorvexController.h"

namespace test {

// The base of a port object that stands in for the controller server's. The line reads through
// IZephComLine alone; the plain ReadChar fails, so that a read that went round it shows.
class StandInPort : public com::Object<IZephCom>, public IZephComLine {
public:
    // Both interfaces have them, and the object's completion gives them one body.
    using com::Object<IZephCom>::QueryInterface;
    using com::Object<IZephCom>::AddRef;
    using com::Object<IZephCom>::Release;

    STDMETHODIMP ReadChar(long, char*) override { return E_NOTIMPL; }

protected:
    IUnknown* FindInterface(REFIID iid) {
        if (iid == __uuidof(IZephComLine)) return static_cast<IZephComLine*>(this);
        return com::Object<IZephCom>::FindInterface(iid);
    }
};

}  // namespace test
