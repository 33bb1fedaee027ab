#include "clib/com/activex/persistence.h"

#include "clib/com/boundary.h"

namespace com {
namespace {

constexpr wchar_t kStreamName[] = L"Contents";
constexpr DWORD kRecordVersion = 0x0300;

struct Record {
    DWORD version;
    SIZEL extent;
};

}  // namespace

STDMETHODIMP Persistence::GetClassID(CLSID* clsid) {
    return ReturnValue(clsid, state_.entry.clsid);
}

STDMETHODIMP Persistence::Load(IStream* stream) {
    return Guard([&] {
        Record record{};
        ULONG read = 0;
        Check(Ptr(stream)->Read(&record, sizeof record, &read));
        if (read != sizeof record) Raise(STG_E_READFAULT);
        state_.extent = record.extent;
        state_.dirty = false;
    });
}

STDMETHODIMP Persistence::Save(IStream* stream, BOOL clearDirty) {
    return Guard([&] {
        const Record record{kRecordVersion, state_.extent};
        Check(Ptr(stream)->Write(&record, sizeof record, nullptr));
        if (clearDirty) state_.dirty = false;
    });
}

STDMETHODIMP Persistence::GetSizeMax(ULARGE_INTEGER* size) {
    return ReturnValue(size, ULARGE_INTEGER{.QuadPart = sizeof(Record)});
}

STDMETHODIMP Persistence::Load(IStorage* storage) {
    return Guard([&] {
        Ptr<IStream> stream;
        Check(Ptr(storage)->OpenStream(kStreamName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0,
                                       stream.Put()));
        Check(Load(stream.Get()));
    });
}

STDMETHODIMP Persistence::Save(IStorage* storage, BOOL sameAsLoad) {
    return Guard([&] {
        Ptr<IStream> stream;
        Check(Ptr(storage)->CreateStream(
            kStreamName, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, stream.Put()));
        Check(Save(stream.Get(), sameAsLoad));
    });
}

}  // namespace com
