#pragma once

#include <mutex>
#include <vector>

#include "clib/com/ptr.h"

namespace com {

// The type library among this server's resources.
Ptr<ITypeLib> LoadTypeLibrary();
Ptr<ITypeInfo> LoadTypeInfo(REFGUID guid);

// Serves IDispatch for the dual interfaces of one object, from their type information.
class Dispatcher {
public:
    struct Dual {
        const IID& iid;
        IDispatch* pointer;
    };

    explicit Dispatcher(std::vector<Dual> interfaces) : interfaces_(std::move(interfaces)) {}

    IUnknown* Find(REFIID iid) const;

    HRESULT GetTypeInfo(UINT index, ITypeInfo** result) noexcept;
    HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) noexcept;
    HRESULT Invoke(DISPID member, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                   EXCEPINFO* exception, UINT* badArgument) noexcept;

private:
    const std::vector<Ptr<ITypeInfo>>& Types();

    std::vector<Dual> interfaces_;
    std::mutex loading_;
    std::vector<Ptr<ITypeInfo>> types_;  // loaded late: early-bound callers never need them
};

}  // namespace com
