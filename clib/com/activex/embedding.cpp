#include "clib/com/activex/embedding.h"

#include "clib/com/boundary.h"
#include "clib/com/call.h"
#include "clib/module_dir.h"
#include "clib/ui/paint.h"

namespace com {

Embedding::~Embedding() {
    CloseWindow();
}

STDMETHODIMP Embedding::SetClientSite(IOleClientSite* site) {
    site_ = Ptr(site);
    return S_OK;
}

STDMETHODIMP Embedding::GetClientSite(IOleClientSite** site) {
    return ReturnValue(site, site_);
}

STDMETHODIMP Embedding::Close(DWORD saveOption) {
    return Guard([&] {
        Check(InPlaceDeactivate());
        if (saveOption != OLECLOSE_NOSAVE && state_.dirty && site_) site_->SaveObject();
        if (sinks_) sinks_->SendOnClose();
    });
}

STDMETHODIMP Embedding::DoVerb(LONG verb, MSG*, IOleClientSite*, LONG, HWND, LPCRECT) {
    switch (verb) {
        case OLEIVERB_INPLACEACTIVATE:
            return Guard([&] { ActivateInPlace(); });
        case OLEIVERB_PRIMARY:
        case OLEIVERB_SHOW:
        case OLEIVERB_UIACTIVATE:
            return Guard([&] { ActivateUi(); });
        case OLEIVERB_HIDE:
            ShowWindow(Window(), SW_HIDE);
            return UIDeactivate();
        case OLEIVERB_DISCARDUNDOSTATE:
            return S_OK;
        default:
            return E_NOTIMPL;
    }
}

void Embedding::ActivateInPlace() {
    if (!activeSite_) {
        const auto site = Query<IOleInPlaceSite>(site_);
        if (!site || site->CanInPlaceActivate() != S_OK) Raise(E_FAIL);
        Check(site->OnInPlaceActivate());
        activeSite_ = site;
    }
    Ptr<IOleInPlaceUIWindow> document;
    RECT position{};
    RECT clip{};
    OLEINPLACEFRAMEINFO frameInfo{.cb = sizeof frameInfo};
    Check(
        activeSite_->GetWindowContext(frame_.Put(), document.Put(), &position, &clip, &frameInfo));
    if (Window() == nullptr) {
        HWND parent = nullptr;
        Check(activeSite_->GetWindow(&parent));
        OpenWindow(parent);
    }
    Check(SetObjectRects(&position, &clip));
    ShowWindow(Window(), SW_SHOWNA);
    site_->ShowObject();
}

void Embedding::ActivateUi() {
    ActivateInPlace();
    if (uiActive_) return;
    Check(activeSite_->OnUIActivate());
    uiActive_ = true;
    if (frame_) {
        frame_->SetActiveObject(this, nullptr);
        frame_->SetBorderSpace(nullptr);
    }
}

// A subclassed stock window needs no window class that would have to go with the server.
void Embedding::OpenWindow(HWND parent) {
    const HWND window = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0,
                                        parent, nullptr, ThisModule(), nullptr);
    if (window == nullptr) RaiseLastError();
    window_.emplace(window, ui::Painter(window, [this](HDC device, const RECT& bounds) {
                        state_.Paint(device, bounds);
                    }));
}

void Embedding::CloseWindow() {
    if (Window() != nullptr) DestroyWindow(Window());
    window_.reset();
}

HWND Embedding::Window() const {
    return window_ ? window_->Window() : nullptr;
}

STDMETHODIMP Embedding::GetUserClassID(CLSID* clsid) {
    return ReturnValue(clsid, state_.entry.clsid);
}

STDMETHODIMP Embedding::GetUserType(DWORD form, LPOLESTR* name) {
    return name != nullptr ? OleRegGetUserType(state_.entry.clsid, form, name) : E_POINTER;
}

STDMETHODIMP Embedding::SetExtent(DWORD aspect, SIZEL* extent) {
    if (extent == nullptr) return E_POINTER;
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (extent->cx != state_.extent.cx || extent->cy != state_.extent.cy) state_.dirty = true;
    state_.extent = *extent;
    return S_OK;
}

STDMETHODIMP Embedding::GetExtent(DWORD aspect, SIZEL* extent) {
    return aspect == DVASPECT_CONTENT ? ReturnValue(extent, state_.extent) : DV_E_DVASPECT;
}

const Ptr<IOleAdviseHolder>& Embedding::Sinks() {
    if (!sinks_) Check(CreateOleAdviseHolder(sinks_.Put()));
    return sinks_;
}

STDMETHODIMP Embedding::Advise(IAdviseSink* sink, DWORD* cookie) {
    return Return(cookie, [&] { return Call(Sinks(), &IOleAdviseHolder::Advise, sink); });
}

STDMETHODIMP Embedding::Unadvise(DWORD cookie) {
    return Guard([&] { Call(Sinks(), &IOleAdviseHolder::Unadvise, cookie); });
}

STDMETHODIMP Embedding::EnumAdvise(IEnumSTATDATA** result) {
    return Return(result, [&] { return Call(Sinks(), &IOleAdviseHolder::EnumAdvise); });
}

STDMETHODIMP Embedding::GetMiscStatus(DWORD aspect, DWORD* status) {
    return ReturnValue(status,
                       aspect == DVASPECT_CONTENT ? state_.entry.info.control->MiscStatus() : 0);
}

STDMETHODIMP Embedding::GetWindow(HWND* window) {
    return Return(window, [&] {
        if (Window() == nullptr) Raise(E_FAIL);
        return Window();
    });
}

STDMETHODIMP Embedding::InPlaceDeactivate() {
    return Guard([&] {
        if (!activeSite_) return;
        Check(UIDeactivate());
        CloseWindow();
        frame_.Reset();
        std::exchange(activeSite_, nullptr)->OnInPlaceDeactivate();
    });
}

STDMETHODIMP Embedding::UIDeactivate() {
    return Guard([&] {
        if (!std::exchange(uiActive_, false)) return;
        if (frame_) frame_->SetActiveObject(nullptr, nullptr);
        activeSite_->OnUIDeactivate(FALSE);
    });
}

STDMETHODIMP Embedding::SetObjectRects(LPCRECT position, LPCRECT clip) {
    if (position == nullptr || clip == nullptr) return E_POINTER;
    if (Window() == nullptr) return S_OK;
    RECT visible{};
    IntersectRect(&visible, position, clip);
    const bool clipped = !EqualRect(&visible, position);
    OffsetRect(&visible, -position->left, -position->top);
    // The window takes the region over.
    SetWindowRgn(Window(), clipped ? CreateRectRgnIndirect(&visible) : nullptr, FALSE);
    MoveWindow(Window(), position->left, position->top, position->right - position->left,
               position->bottom - position->top, FALSE);
    InvalidateRect(Window(), nullptr, TRUE);
    return S_OK;
}

}  // namespace com
