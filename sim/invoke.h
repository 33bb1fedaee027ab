#pragma once

#include <string>

#include "clib/com/ptr.h"

namespace sim {

// Calls a method without arguments as a script does. Raises when it fails.
inline void Invoke(const com::Ptr<IDispatch>& control, std::wstring method) {
    LPOLESTR name = method.data();
    DISPID id = 0;
    com::Check(control->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_INVARIANT, &id));
    DISPPARAMS none{};
    com::Check(control->Invoke(id, IID_NULL, LOCALE_INVARIANT, DISPATCH_METHOD, &none, nullptr,
                               nullptr, nullptr));
}

}  // namespace sim
