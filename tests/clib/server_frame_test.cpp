// The frame is the same in every server, so one of them stands for all here.
#include <ocidl.h>

#include <cstddef>

#include "clib/com/handle.h"
#include "clib/com/instance.h"
#include "idl/KorvexController.h"
#include "sim/bench/reloads.h"
#include "tests/support/fixture.h"
#include "tests/support/registry.h"

namespace {

constexpr char kServer[] = "KorvexController.dll";

using ServerFrameTest = test::Fixture;

HRESULT CallExport(const com::Library& server, const char* name) {
    return test::Export<HRESULT WINAPI()>(server, name)();
}

TEST_F(ServerFrameTest, UnregisteringLeavesTheRegistryAsItWas) {
    const com::Library server(LoadLibraryA(kServer));
    const test::ScratchClassesRoot root;
    root.Write("CLSID\\{30AF5769-BCF4-4174-AD21-E01FBB3ED2DF}\\Stale", "x");
    root.Write("CLSID\\{other}", "kept");
    root.Write("Interface\\{other}", "kept");
    root.Write("TypeLib\\{other}", "kept");
    auto before = root.Entries();
    std::erase_if(before,
                  [](const auto& entry) { return text::Contains(entry.first, "30AF5769"); });

    ASSERT_EQ(CallExport(server, "DllRegisterServer"), S_OK);
    EXPECT_FALSE(root.Entries().contains("CLSID\\{30AF5769-BCF4-4174-AD21-E01FBB3ED2DF}\\Stale"));
    EXPECT_EQ(root.Entries()["TypeLib\\{FDC22EB6-96B4-11D3-A0BD-00500456F6F7}\\1.0"],
              "KorvexController 1.0 Type Library");

    EXPECT_EQ(CallExport(server, "DllUnregisterServer"), S_OK);
    EXPECT_EQ(root.Entries(), before);
    EXPECT_EQ(CallExport(server, "DllUnregisterServer"), S_OK);
}

TEST_F(ServerFrameTest, ARefusedRegistryWriteIsReported) {
    const com::Library server(LoadLibraryA(kServer));
    const test::ScratchClassesRoot root;
    root.Delete();
    EXPECT_HRESULT_FAILED(CallExport(server, "DllRegisterServer"));
}

// The server stays loaded for the rest of the process, but tells the host when nothing holds it.
TEST_F(ServerFrameTest, LetsGoOnlyAfterItsLastObjectAndLock) {
    const auto isHeld = [] {
        CoFreeUnusedLibrariesEx(0, 0);
        EXPECT_NE(GetModuleHandleA(kServer), nullptr);
        return !bench::CouldUnload(kServer);
    };
    const auto lockServer = [](BOOL lock) {
        com::Ptr<IClassFactory> factory;
        CoGetClassObject(__uuidof(ZephCom), CLSCTX_ALL, nullptr, IID_IClassFactory,
                         factory.PutVoid());
        factory->LockServer(lock);
    };
    auto port = com::Create<ZephCom, IZephCom>();
    EXPECT_TRUE(isHeld());
    lockServer(TRUE);
    port.Reset();
    EXPECT_TRUE(isHeld());
    lockServer(FALSE);
    EXPECT_FALSE(isHeld());

    sim::Fail("SettingsStore.Create", E_ACCESSDENIED);
    EXPECT_EQ(test::FailureOf([] { com::Create<Controller, IController>(); }), E_ACCESSDENIED);
    EXPECT_FALSE((com::TryCreate<Controller, IController>()));
    EXPECT_FALSE(isHeld());
}

// A host or a registration tool may load and free the library itself, as often as it likes.
TEST_F(ServerFrameTest, AServerLoadedAgainAndAgainTakesNoMoreMemory) {
    constexpr int kLoads = 20;
    const auto loadAndFree = [] {
        const com::Library loaded(LoadLibraryA(kServer));
        EXPECT_TRUE(loaded);
    };
    loadAndFree();
    const size_t before = test::HeapInUse();
    for (int i = 0; i < kLoads; ++i) loadAndFree();
    EXPECT_EQ(test::HeapInUse(), before);
}

class Outer : public IUnknown {
public:
    IUnknown* FindInterface(REFIID) { return nullptr; }
};

TEST_F(ServerFrameTest, AnAggregatedControlTakesTheOuterIdentity) {
    const auto outer = com::Query<IUnknown>(com::Make<Outer>());
    com::Ptr<IUnknown> inner;
    EXPECT_EQ(CoCreateInstance(__uuidof(ZephCom), outer.Get(), CLSCTX_INPROC_SERVER, IID_IDispatch,
                               inner.PutVoid()),
              CLASS_E_NOAGGREGATION);
    ASSERT_EQ(CoCreateInstance(__uuidof(ZephCom), outer.Get(), CLSCTX_INPROC_SERVER, IID_IUnknown,
                               inner.PutVoid()),
              S_OK);
    EXPECT_EQ(com::Query<IUnknown>(com::Query<IZephCom>(inner)).Get(), outer.Get());
    EXPECT_EQ(com::Query<IUnknown>(com::Query<IOleObject>(inner)).Get(), outer.Get());
    EXPECT_EQ(com::Query<IUnknown>(inner).Get(), inner.Get());
}

TEST_F(ServerFrameTest, NullArgumentsAreHarmless) {
    const auto port = com::Create<ZephCom, IZephCom>();
    EXPECT_EQ(port->get_Baud(nullptr), E_POINTER);
    EXPECT_EQ(port->put_Port(nullptr), S_OK);
    EXPECT_EQ(Call(port, &IZephCom::get_Port), "");
    EXPECT_FALSE((com::Create<ZephCom, IZephDDE>()));
}

TEST_F(ServerFrameTest, AControlKeepsItsExtentInAStorage) {
    com::Ptr<IStorage> storage;
    ASSERT_EQ(StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                               storage.Put()),
              S_OK);
    const auto saved = com::Create<ZephCom, IOleObject>();
    SIZEL extent{1200, 800};
    saved->SetExtent(DVASPECT_CONTENT, &extent);
    const auto persistence = com::Query<IPersistStorage>(saved);
    EXPECT_EQ(persistence->IsDirty(), S_OK);
    EXPECT_EQ(OleSave(persistence.Get(), storage.Get(), TRUE), S_OK);
    EXPECT_EQ(persistence->IsDirty(), S_FALSE);

    com::Ptr<IOleObject> loaded;
    ASSERT_EQ(OleLoad(storage.Get(), IID_IOleObject, nullptr, loaded.PutVoid()), S_OK);
    extent = Call(loaded, &IOleObject::GetExtent, DWORD{DVASPECT_CONTENT});
    EXPECT_EQ(std::pair(extent.cx, extent.cy), std::pair(1200L, 800L));

    com::Ptr<IStream> empty;
    CreateStreamOnHGlobal(nullptr, TRUE, empty.Put());
    EXPECT_EQ(com::Query<IPersistStreamInit>(loaded)->Load(empty.Get()), STG_E_READFAULT);
}

TEST_F(ServerFrameTest, AControlDescribesAndPicturesItself) {
    const auto control = com::Create<ZephDDE, IProvideClassInfo>();
    com::Bstr name;
    Call(control, &IProvideClassInfo::GetClassInfo)
        ->GetDocumentation(MEMBERID_NIL, name.Put(), nullptr, nullptr, nullptr);
    EXPECT_EQ(name.Text(), "ZephDDE");
    EXPECT_EQ(
        Call(com::Query<ISpecifyPropertyPages>(control), &ISpecifyPropertyPages::GetPages).cElems,
        0u);

    FORMATETC format{CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
    STGMEDIUM medium = Call(com::Query<IDataObject>(control), &IDataObject::GetData, &format);
    std::string records(1024, '\0');
    GetMetaFileBitsEx(static_cast<METAFILEPICT*>(GlobalLock(medium.hMetaFilePict))->hMF, 1024,
                      records.data());
    GlobalUnlock(medium.hMetaFilePict);
    ReleaseStgMedium(&medium);
    EXPECT_THAT(records, HasSubstr("ATL 3.0 : ZephDDE"));
}

// The box around the dark pixels inside the picture's frame.
RECT InkInside(HDC device, SIZE size) {
    RECT ink{size.cx, size.cy, 0, 0};
    for (int y = 1; y < size.cy - 1; ++y) {
        for (int x = 1; x < size.cx - 1; ++x) {
            if (GetPixel(device, x, y) == RGB(255, 255, 255)) continue;
            ink = {std::min<LONG>(ink.left, x), std::min<LONG>(ink.top, y),
                   std::max<LONG>(ink.right, x + 1), std::max<LONG>(ink.bottom, y + 1)};
        }
    }
    return ink;
}

TEST_F(ServerFrameTest, TheDesignPictureCentresItsTextBothWays) {
    const auto view = com::Create<ZephDDE, IViewObject>();
    constexpr SIZE kSize{400, 100};
    const com::Owner<HDC, DeleteDC> device(CreateCompatibleDC(nullptr));
    const com::Owner<HBITMAP, DeleteObject> bitmap(
        CreateBitmap(kSize.cx, kSize.cy, 1, 32, nullptr));
    SelectObject(device.get(), bitmap.get());
    // A large font, so that a text that stands off centre does so by many pixels.
    const com::Owner<HFONT, DeleteObject> font(
        CreateFontA(-40, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Tahoma"));
    SelectObject(device.get(), font.get());
    const RECTL bounds{0, 0, kSize.cx, kSize.cy};
    ASSERT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, device.get(), &bounds,
                         nullptr, nullptr, 0),
              S_OK);

    const RECT ink = InkInside(device.get(), kSize);
    ASSERT_LT(ink.left, ink.right);
    // Letters have margins of their own, which differ by a few pixels from font to font.
    EXPECT_NEAR(ink.left + ink.right, kSize.cx, 6);
    // The letters stay within a line of the font's height in the middle of the picture.
    TEXTMETRICA metrics{};
    GetTextMetricsA(device.get(), &metrics);
    const LONG lineTop = (kSize.cy - metrics.tmHeight) / 2;
    EXPECT_GE(ink.top, lineTop - 1);
    EXPECT_LE(ink.bottom, lineTop + metrics.tmHeight + 1);
}

}  // namespace
