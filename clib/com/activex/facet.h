// The ActiveX side of a control is split into facets, each with a few related interfaces.
#pragma once

#include <ocidl.h>

#include <string>

#include "clib/com/server.h"

namespace com {

// What the facets of one control share.
struct ControlState {
    static constexpr LONG kDefaultSize = 5080;  // two inches

    IUnknown& owner;
    const ClassEntry& entry;
    SIZEL extent{kDefaultSize, kDefaultSize};  // in hundredths of a millimetre
    bool dirty = false;

    // The bounding rectangle with the control's name, which is all that a control shows.
    void Paint(HDC device, RECT bounds) const;
};

// A facet has no identity and no lifetime of its own: both are the control's.
template <class... Interfaces>
class Facet : public Interfaces... {
public:
    explicit Facet(ControlState& state) : state_(state) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** result) final {
        return state_.owner.QueryInterface(iid, result);
    }
    STDMETHODIMP_(ULONG) AddRef() final { return state_.owner.AddRef(); }
    STDMETHODIMP_(ULONG) Release() final { return state_.owner.Release(); }

    IUnknown* Find(REFIID iid) {
        IUnknown* found = nullptr;
        ((found = iid == __uuidof(Interfaces) ? static_cast<Interfaces*>(this) : found), ...);
        return found;
    }

protected:
    ControlState& state_;
};

}  // namespace com
