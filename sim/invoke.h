#pragma once

#include <ranges>
#include <string>
#include <vector>

#include "clib/com/variant.h"

namespace sim {

// Calls a method with text arguments as a script does, and drops its result. Raises when it fails.
inline void Invoke(const com::Ptr<IDispatch>& control, std::wstring method,
                   const std::vector<std::string>& arguments = {}) {
    LPOLESTR name = method.data();
    DISPID id = 0;
    com::Check(control->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_INVARIANT, &id));

    // A dispatch call takes its last argument first.
    std::vector<com::Variant> owners;
    std::vector<VARIANT> values;
    for (const std::string& argument : arguments | std::views::reverse) {
        values.push_back(owners.emplace_back(argument).Get());
    }
    DISPPARAMS parameters{.rgvarg = values.data(), .cArgs = static_cast<UINT>(values.size())};
    com::Variant result;
    com::Check(control->Invoke(id, IID_NULL, LOCALE_INVARIANT, DISPATCH_METHOD, &parameters,
                               result.Put(), nullptr, nullptr));
}

}  // namespace sim
