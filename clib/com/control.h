#pragma once

#include <memory>

#include "clib/com/object.h"
#include "clib/com/server.h"

namespace com {

// The interfaces through which a container embeds a control.
class ActiveX {
public:
    virtual ~ActiveX() = default;
    virtual IUnknown* Find(REFIID iid) = 0;
};

std::unique_ptr<ActiveX> MakeActiveX(IUnknown& owner, const ClassEntry& entry);

// The base of a full ActiveX control, which then needs only the methods of its dual interface.
template <class Interface>
class Control : public Object<Interface> {
public:
    void BecomeControl(const ClassEntry& entry) { activeX_ = MakeActiveX(*this, entry); }

protected:
    IUnknown* FindInterface(REFIID iid) {
        IUnknown* found = Object<Interface>::FindInterface(iid);
        return found != nullptr ? found : activeX_->Find(iid);
    }

private:
    std::unique_ptr<ActiveX> activeX_;
};

}  // namespace com
