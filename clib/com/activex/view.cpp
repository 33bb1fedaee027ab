#include "clib/com/activex/view.h"

#include "clib/com/boundary.h"
#include "clib/com/handle.h"

namespace com {
namespace {

using Metafile = Owner<HMETAFILE, DeleteMetaFile>;

constexpr int kPixelsPerInch = 96;
constexpr int kExtentUnitsPerInch = 2540;

Metafile Record(const ControlState& state) {
    const RECT bounds{0, 0, MulDiv(state.extent.cx, kPixelsPerInch, kExtentUnitsPerInch),
                      MulDiv(state.extent.cy, kPixelsPerInch, kExtentUnitsPerInch)};
    const HDC device = CreateMetaFileA(nullptr);
    if (device == nullptr) RaiseLastError();
    SetWindowOrgEx(device, 0, 0, nullptr);
    SetWindowExtEx(device, bounds.right, bounds.bottom, nullptr);
    const HRESULT painted = Guard([&] { state.Paint(device, bounds); });
    Metafile metafile(CloseMetaFile(device));
    Check(metafile ? painted : E_OUTOFMEMORY);
    return metafile;
}

STGMEDIUM Picture(const ControlState& state) {
    Metafile metafile = Record(state);
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
    if (memory == nullptr) Raise(E_OUTOFMEMORY);
    *static_cast<METAFILEPICT*>(GlobalLock(memory)) = {MM_ANISOTROPIC, state.extent.cx,
                                                       state.extent.cy, metafile.release()};
    GlobalUnlock(memory);
    STGMEDIUM medium{.tymed = TYMED_MFPICT};
    medium.hMetaFilePict = memory;
    return medium;
}

}  // namespace

void ControlState::Paint(HDC device, RECT bounds) const {
    const std::string label = entry.info.control->designTextPrefix + std::string(entry.info.name);
    const int saved = SaveDC(device);
    Rectangle(device, bounds.left, bounds.top, bounds.right, bounds.bottom);
    DrawTextA(device, label.c_str(), static_cast<int>(label.size()), &bounds,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (saved != 0) RestoreDC(device, -1);
}

STDMETHODIMP View::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC device,
                        LPCRECTL bounds, LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (bounds == nullptr) return E_INVALIDARG;
    return Guard([&] {
        state_.Paint(device, {bounds->left, bounds->top, bounds->right, bounds->bottom});
    });
}

STDMETHODIMP View::SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) {
    sinkAspects_ = aspects;
    sinkFlags_ = flags;
    viewSink_ = Ptr(sink);
    return S_OK;
}

STDMETHODIMP View::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) {
    // The caller passes null for what it does not want to know.
    ReturnValue(aspects, sinkAspects_);
    ReturnValue(flags, sinkFlags_);
    ReturnValue(sink, viewSink_);
    return S_OK;
}

STDMETHODIMP View::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, SIZEL* extent) {
    return aspect == DVASPECT_CONTENT ? ReturnValue(extent, state_.extent) : DV_E_DVASPECT;
}

STDMETHODIMP View::GetData(FORMATETC* format, STGMEDIUM* medium) {
    return Return(medium, [&] {
        Check(QueryGetData(format));
        return Picture(state_);
    });
}

STDMETHODIMP View::QueryGetData(FORMATETC* format) {
    if (format == nullptr) return E_POINTER;
    const bool isPicture = format->cfFormat == CF_METAFILEPICT && (format->tymed & TYMED_MFPICT);
    return isPicture ? S_OK : DV_E_FORMATETC;
}

const Ptr<IDataAdviseHolder>& View::DataSinks() {
    if (!dataSinks_) Check(CreateDataAdviseHolder(dataSinks_.Put()));
    return dataSinks_;
}

STDMETHODIMP View::DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* cookie) {
    return Guard([&] { Check(DataSinks()->Advise(this, format, flags, sink, cookie)); });
}

STDMETHODIMP View::DUnadvise(DWORD cookie) {
    return Guard([&] { Check(DataSinks()->Unadvise(cookie)); });
}

STDMETHODIMP View::EnumDAdvise(IEnumSTATDATA** result) {
    return Guard([&] { Check(DataSinks()->EnumAdvise(result)); });
}

}  // namespace com
