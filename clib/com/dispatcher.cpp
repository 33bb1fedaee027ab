#include "clib/com/dispatcher.h"

#include "clib/com/boundary.h"
#include "clib/module_dir.h"

namespace com {

Ptr<ITypeLib> LoadTypeLibrary() {
    Ptr<ITypeLib> library;
    Check(LoadTypeLibEx(ThisModulePath().c_str(), REGKIND_NONE, library.Put()));
    return library;
}

Ptr<ITypeInfo> LoadTypeInfo(REFGUID guid) {
    Ptr<ITypeInfo> type;
    Check(LoadTypeLibrary()->GetTypeInfoOfGuid(guid, type.Put()));
    return type;
}

IUnknown* Dispatcher::Find(REFIID iid) const {
    for (const Dual& dual : interfaces_) {
        if (iid == dual.iid || iid == IID_IDispatch) return dual.pointer;
    }
    return nullptr;
}

const std::vector<Ptr<ITypeInfo>>& Dispatcher::Types() {
    const std::lock_guard lock(loading_);
    while (types_.size() < interfaces_.size()) {
        types_.push_back(LoadTypeInfo(interfaces_[types_.size()].iid));
    }
    return types_;
}

HRESULT Dispatcher::GetTypeInfo(UINT index, ITypeInfo** result) noexcept {
    return Return(result, [&] {
        if (index != 0) Raise(DISP_E_BADINDEX);
        return Types().front();
    });
}

HRESULT Dispatcher::GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) noexcept {
    if (names == nullptr || ids == nullptr) return E_POINTER;
    return Guard([&] {
        HRESULT outcome = DISP_E_UNKNOWNNAME;
        for (const Ptr<ITypeInfo>& type : Types()) {
            if (outcome == DISP_E_UNKNOWNNAME) outcome = type->GetIDsOfNames(names, count, ids);
        }
        Check(outcome);
    });
}

HRESULT Dispatcher::Invoke(DISPID member, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                           EXCEPINFO* exception, UINT* badArgument) noexcept {
    if (parameters == nullptr) return E_POINTER;
    return Guard([&] {
        const std::vector<Ptr<ITypeInfo>>& types = Types();
        HRESULT outcome = DISP_E_MEMBERNOTFOUND;
        for (size_t i = 0; i < types.size() && outcome == DISP_E_MEMBERNOTFOUND; ++i) {
            outcome = types[i]->Invoke(interfaces_[i].pointer, member, flags, parameters, result,
                                       exception, badArgument);
        }
        Check(outcome);
    });
}

}  // namespace com
