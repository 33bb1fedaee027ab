#include "clib/com/activex/embedding.h"
#include "clib/com/activex/persistence.h"
#include "clib/com/activex/view.h"
#include "clib/com/control.h"

namespace com {
namespace {

class Description final : public Facet<IProvideClassInfo2, ISpecifyPropertyPages> {
public:
    using Facet::Facet;

    STDMETHODIMP GetClassInfo(ITypeInfo** result) override {
        return Return(result, [&] { return LoadTypeInfo(state_.entry.clsid); });
    }
    // No control raises events, and none has a property page.
    STDMETHODIMP GetGUID(DWORD, GUID* guid) override {
        return Return(guid, []() -> GUID { Raise(E_FAIL); });
    }
    STDMETHODIMP GetPages(CAUUID* pages) override { return ReturnValue(pages, CAUUID{}); }
};

class Facets final : public ActiveX {
public:
    Facets(IUnknown& owner, const ClassEntry& entry) : state_{owner, entry} {}

    IUnknown* Find(REFIID iid) override {
        if (iid == IID_IOleWindow) return embedding_.Find(IID_IOleInPlaceObject);
        if (iid == IID_IViewObject) return view_.Find(IID_IViewObject2);
        if (iid == IID_IPersist) return persistence_.Find(IID_IPersistStreamInit);
        if (iid == IID_IProvideClassInfo) return description_.Find(IID_IProvideClassInfo2);
        for (IUnknown* found : {embedding_.Find(iid), view_.Find(iid), persistence_.Find(iid),
                                description_.Find(iid)}) {
            if (found != nullptr) return found;
        }
        return nullptr;
    }

private:
    ControlState state_;
    Embedding embedding_{state_};
    View view_{state_};
    Persistence persistence_{state_};
    Description description_{state_};
};

}  // namespace

DWORD ControlInfo::MiscStatus() const {
    constexpr DWORD kCommon = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE |
                              OLEMISC_INSIDEOUT | OLEMISC_CANTLINKINSIDE |
                              OLEMISC_RECOMPOSEONRESIZE;
    return insertable ? kCommon : kCommon | OLEMISC_INVISIBLEATRUNTIME;
}

std::unique_ptr<ActiveX> MakeActiveX(IUnknown& owner, const ClassEntry& entry) {
    return std::make_unique<Facets>(owner, entry);
}

}  // namespace com
