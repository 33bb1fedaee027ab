// What every control owes to any host, judged through its registration alone.
#include <ocidl.h>

#include "clib/com/handle.h"
#include "clib/text.h"
#include "sim/bench/reloads.h"
#include "sim/invoke.h"
#include "tests/support/fixture.h"
#include "tests/support/registry.h"

namespace {

struct ControlCase {
    std::string server;
    std::string name;
    std::string clsid;
    std::string iid;
    int bitmap;
    bool insertable;
    std::wstring show;  // the method that opens a modeless dialog, if there is one
    std::string designText = "ATL 3.0 : " + name;
    std::string versionedProgId = server + "." + name + ".1";
};

const std::map<std::string, std::string> kTypeLibraries{
    {"KorvexController", "{FDC22EB6-96B4-11D3-A0BD-00500456F6F7}"},
    {"KorvexIlvon", "{4C441600-74FF-11D4-866C-A692FC678E1D}"},
    {"KorvexJoystick", "{DEC25362-2F1D-11D3-98B3-0080AD8358F2}"},
    {"KorvexKVR", "{C9804024-AD8A-4A03-B0F4-B98706A86995}"},
    {"KorvexLift", "{CFCD4B20-7D3A-11D4-866C-0800460222F0}"},
    {"KorvexOOI", "{B4CA5E80-7ACE-11D4-866C-0800460222F0}"},
    {"KorvexPID", "{803F3B20-7927-11D4-866C-0800460222F0}"},
    {"KorvexPort", "{EF10A6D3-C771-11D3-A0EB-00500456F6F7}"},
    {"KorvexSpectrograph", "{200EFDA1-48E6-11D4-A13E-005056EC3F65}"},
    {"KorvexTelescope", "{773AD6A0-830B-11D3-8ADB-00E0189048A3}"},
    {"KorvexTools", "{59D0CD00-5D75-11D4-866C-00E098701FA6}"},
    {"KorvexTriax", "{5CAF46C0-75DD-11D4-866C-CE6B2E4E951D}"},
};

const ControlCase kControls[] = {
    {"KorvexController", "Controller", "{FDC22EC4-96B4-11D3-A0BD-00500456F6F7}",
     "{FDC22EC3-96B4-11D3-A0BD-00500456F6F7}", 201, false, L"ShowTerminalControl"},
    {"KorvexController", "ZephCom", "{30AF5769-BCF4-4174-AD21-E01FBB3ED2DF}",
     "{7F2F5D6D-1AA7-48BE-89D3-9EC6DA31119B}", 105, true, L""},
    {"KorvexController", "ZephDDE", "{9F9DB64C-6849-476C-898E-FD1369F4D2B6}",
     "{A5D9FDAB-5571-42E3-93CB-787EB62DC9E9}", 107, true, L"ShowDDE"},
    {"KorvexIlvon", "ZephScan", "{4C44160E-74FF-11D4-866C-A692FC678E1D}",
     "{4C44160D-74FF-11D4-866C-A692FC678E1D}", 201, false, L"ShowAutoScan"},
    {"KorvexIlvon", "ZephIlvonFixed", "{DD15F054-13B3-11D5-A1F2-00500456F6F7}",
     "{DD15F053-13B3-11D5-A1F2-00500456F6F7}", 106, true, L"ShowSpectrograph"},
    {"KorvexJoystick", "ZephJoystick", "{DEC25370-2F1D-11D3-98B3-0080AD8358F2}",
     "{88FBA933-CDAD-11D3-A0EE-00500456F6F7}", 203, false, L"OpenJoystickDialog"},
    {"KorvexKVR", "ZephKVR", "{6A326DEB-72DA-4813-B0FB-9EF8B78407B4}",
     "{7BB1E2A5-DA5E-4D69-924E-A2E45A569C48}", 102, true, L"ShowSpectrograph"},
    {"KorvexLift", "ZephLift", "{CED3EEA1-7D48-11D4-866C-00E098701FA6}",
     "{CED3EEA0-7D48-11D4-866C-00E098701FA6}", 201, false, L"ShowLiftControl"},
    {"KorvexOOI", "OOISpec", "{B4CA5E91-7ACE-11D4-866C-0800460222F0}",
     "{B4CA5E90-7ACE-11D4-866C-0800460222F0}", 201, false, L"ShowSpectrograph"},
    {"KorvexPID", "ZephPID", "{F5C1D141-79D2-11D4-866C-0800460222F0}",
     "{F5C1D140-79D2-11D4-866C-0800460222F0}", 201, false, L"ShowPIDControl"},
    {"KorvexPort", "ZephPort", "{EF10A6E2-C771-11D3-A0EB-00500456F6F7}",
     "{EF10A6E1-C771-11D3-A0EB-00500456F6F7}", 201, false, L"ShowPortControl"},
    {"KorvexSpectrograph", "ZephSpectrograph", "{200EFDB1-48E6-11D4-A13E-005056EC3F65}",
     "{200EFDB0-48E6-11D4-A13E-005056EC3F65}", 201, false, L""},
    {"KorvexSpectrograph", "JobinYvonController", "{1972D4A2-FEFA-4184-A3E7-A3537AA0D0D6}",
     "{5315DFF3-CE7B-4DB3-9A98-5D49BDDB19DB}", 104, false, L"", "ATL 7.0 : JobinYvonController",
     "KorvexSpectrograph.JobinYvonControll.1"},
    {"KorvexTelescope", "Telescope", "{773AD6AE-830B-11D3-8ADB-00E0189048A3}",
     "{773AD6AD-830B-11D3-8ADB-00E0189048A3}", 201, false, L""},
    {"KorvexTelescope", "ZephOptimize", "{3677DCD7-4DCB-11D5-A218-00500456F6F7}",
     "{3677DCD6-4DCB-11D5-A218-00500456F6F7}", 104, true, L""},
    {"KorvexTools", "ZephTools", "{EFC5BFE4-60D2-11D4-866C-E8F8B765891D}",
     "{EFC5BFE3-60D2-11D4-866C-E8F8B765891D}", 201, false, L"ShowLevelMeter"},
    {"KorvexTriax", "ZephTriax", "{5CAF46D7-75DD-11D4-866C-CE6B2E4E951D}",
     "{5CAF46D6-75DD-11D4-866C-CE6B2E4E951D}", 201, false, L"ShowSpectrograph"},
};

// The message boxes with which a dialog opens when nothing is set up.
const std::multimap<std::string, test::Box> kOpeningBoxes{
    {"ZephJoystick",
     {"The telescope will now be moved to home position.", "Telescope",
      MB_OKCANCEL | MB_ICONEXCLAMATION, IDCANCEL}},
    {"ZephKVR",
     {"Do you want to initialize the QLX now?", "QLX Control", MB_YESNO | MB_ICONQUESTION, IDYES}},
    {"ZephTriax",
     {"Do you want to initialize the Triax now?", "Triax Control", MB_YESNO | MB_ICONQUESTION,
      IDNO}},
    {"ZephTriax",
     {"You can initialize the Triax manually by selecting a grating.", "Triax Control",
      MB_ICONEXCLAMATION}},
};

class ControlTest : public test::Fixture, public testing::WithParamInterface<ControlCase> {
protected:
    // By default the handshake would go to whatever hangs on this machine's COM1.
    ControlTest() { test::WriteSettings("JobinYvon", {{"Port", ""}}); }

    static com::Ptr<IDispatch> Create(const std::string& progId) {
        return com::CreateByProgId(text::Widen(progId).c_str());
    }

    const ControlCase& control = GetParam();
    const std::string progId = control.server + "." + control.name;
    const std::string file = control.server + ".dll";
};

TEST_P(ControlTest, IsRegisteredWithExactlyItsEntries) {
    const auto object = Create(progId);
    const HMODULE server = GetModuleHandleA(file.c_str());
    EXPECT_NE(FindResourceA(server, MAKEINTRESOURCEA(control.bitmap), RT_BITMAP), nullptr);
    std::string path(MAX_PATH, '\0');
    path.resize(GetModuleFileNameA(server, path.data(), MAX_PATH));

    const std::string key = "CLSID\\" + control.clsid;
    const std::string description = control.name + " Class";
    const std::string status = control.insertable ? "131473" : "132497";
    std::map<std::string, std::string> expected{
        {control.versionedProgId, description},
        {control.versionedProgId + "\\CLSID", control.clsid},
        {progId, description},
        {progId + "\\CLSID", control.clsid},
        {progId + "\\CurVer", control.versionedProgId},
        {key, description},
        {key + "\\ProgID", control.versionedProgId},
        {key + "\\VersionIndependentProgID", progId},
        {key + "\\Programmable", ""},
        {key + "\\Control", ""},
        {key + "\\InprocServer32", path},
        {key + "\\InprocServer32@ThreadingModel", "Apartment"},
        {key + "\\ToolboxBitmap32", path + ", " + std::to_string(control.bitmap)},
        {key + "\\MiscStatus", "0"},
        {key + "\\MiscStatus@1", status},
        {key + "\\MiscStatus\\1", status},
        {key + "\\TypeLib", kTypeLibraries.at(control.server)},
        {key + "\\Version", "1.0"},
    };
    if (control.insertable) expected[key + "\\Insertable"] = "";
    auto found = test::RegistryEntries(HKEY_CLASSES_ROOT, key);
    found.merge(test::RegistryEntries(HKEY_CLASSES_ROOT, progId));
    found.merge(test::RegistryEntries(HKEY_CLASSES_ROOT, control.versionedProgId));
    EXPECT_THAT(found, testing::ContainerEq(expected));

    IID iid;
    IIDFromString(text::Widen(control.iid).c_str(), &iid);
    com::Ptr<IUnknown> dual;
    EXPECT_EQ(Create(control.versionedProgId)->QueryInterface(iid, dual.PutVoid()), S_OK);
}

// The text records of what a window paints.
std::string Painting(HWND window) {
    const HDC recorder = CreateMetaFileA(nullptr);
    SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(recorder), PRF_CLIENT);
    const com::Owner<HMETAFILE, DeleteMetaFile> metafile(CloseMetaFile(recorder));
    std::string records(GetMetaFileBitsEx(metafile.get(), 0, nullptr), '\0');
    GetMetaFileBitsEx(metafile.get(), static_cast<UINT>(records.size()), records.data());
    return records;
}

TEST_P(ControlTest, ActivatesAndDrawsInThePlatformsContainer) {
    const com::Library container(LoadLibraryA("atl.dll"));
    ASSERT_TRUE(test::Export<BOOL WINAPI()>(container, "AtlAxWinInit")());
    com::OwnedWindow host(CreateWindowExA(0, "AtlAxWin", progId.c_str(), WS_POPUP | WS_VISIBLE, 0,
                                          0, 300, 100, nullptr, nullptr, nullptr, nullptr));
    com::Ptr<IUnknown> embedded;
    test::Export<HRESULT WINAPI(HWND, IUnknown**)>(container, "AtlAxGetControl")(host.get(),
                                                                                 embedded.Put());

    const test::Window window(Call(com::Query<IOleWindow>(embedded), &IOleWindow::GetWindow));
    EXPECT_EQ(GetParent(window.Handle()), host.get());
    EXPECT_TRUE(window.IsVisible());
    EXPECT_EQ(window.Width(), 300);
    EXPECT_THAT(Painting(window.Handle()), HasSubstr(control.designText));

    host.reset();
    EXPECT_FALSE(Call(com::Query<IOleObject>(embedded), &IOleObject::GetClientSite));
}

// A window left behind would keep its timers and its hook on the host's messages, working on an
// object that is gone.
TEST_P(ControlTest, LeavesNothingToItsServerAlsoWithItsDialogOpen) {
    const std::vector<HWND> windowsBefore = test::ThreadWindows();
    auto object = Create(progId);
    if (!control.show.empty()) {
        for (const auto& [name, box] : kOpeningBoxes) {
            if (name == control.name) user.Expect(box);
        }
        sim::Invoke(object, control.show);
        EXPECT_TRUE(std::ranges::any_of(test::ThreadWindows(), IsWindowVisible));
    }
    object.Reset();
    EXPECT_EQ(test::ThreadWindows(), windowsBefore);
    CoFreeUnusedLibrariesEx(0, 0);
    EXPECT_TRUE(bench::CouldUnload(file));
    test::Pump();
}

INSTANTIATE_TEST_SUITE_P(All, ControlTest, testing::ValuesIn(kControls),
                         [](const auto& test) { return test.param.name; });

}  // namespace
