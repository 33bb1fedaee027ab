#include "sim/demo/dialogs.h"

#include <cstdio>
#include <fstream>

#include "clib/com/call.h"
#include "clib/com/create.h"
#include "clib/text.h"
#include "idl/Outside.h"
#include "sim/invoke.h"

namespace demo {
namespace {

struct DialogEntry {
    const char* name;
    const wchar_t* progId;
    const wchar_t* method;
    std::vector<std::string> arguments;
};

// clang-format off
const DialogEntry kDialogs[] = {
    {"Controller", L"KorvexController.Controller", L"ShowTerminalControl"},
    {"InputBox", L"KorvexTools.ZephTools", L"ShowInputBox", {"Tonight's run\nName of the site:", "Roof"}},
    {"OOISpec", L"KorvexOOI.OOISpec", L"ShowSpectrograph"},
    {"SelectSpectrum", L"KorvexTools.ZephTools", L"ShowSelectSpec", {"Which is the dark spectrum?"}},
    {"ZephDDE", L"KorvexController.ZephDDE", L"ShowDDE"},
    {"ZephIlvonFixed", L"KorvexIlvon.ZephIlvonFixed", L"ShowSpectrograph"},
    {"ZephJoystick", L"KorvexJoystick.ZephJoystick", L"OpenJoystickDialog"},
    {"ZephKVR", L"KorvexKVR.ZephKVR", L"ShowSpectrograph"},
    {"ZephLift", L"KorvexLift.ZephLift", L"ShowLiftControl"},
    {"ZephOptimize", L"KorvexTelescope.ZephOptimize", L"ShowConfig"},
    {"ZephPID", L"KorvexPID.ZephPID", L"ShowPIDControl"},
    {"ZephPort", L"KorvexPort.ZephPort", L"ShowPortControl"},
    {"ZephScan", L"KorvexIlvon.ZephScan", L"ShowAutoScan"},
    {"ZephTools", L"KorvexTools.ZephTools", L"ShowLevelMeter"},
    {"ZephTriax", L"KorvexTriax.ZephTriax", L"ShowSpectrograph"},
};
// clang-format on

constexpr UINT kWatchPeriod = 300;  // ms

Pose currentPose;
bool posed = false;

BOOL CALLBACK TakeIfVisible(HWND window, LPARAM result) {
    if (!IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(result) = window;
    return FALSE;
}

HWND FrontWindow() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), TakeIfVisible, reinterpret_cast<LPARAM>(&found));
    return found;
}

void AdvancePose(HWND window) {
    if (!currentPose.buttons.empty()) {
        PostMessageA(GetDlgItem(window, currentPose.buttons.front()), BM_CLICK, 0, 0);
        currentPose.buttons.erase(currentPose.buttons.begin());
    } else if (!std::exchange(posed, true)) {
        RECT place{};
        GetWindowRect(window, &place);
        std::ofstream(currentPose.signalFile)
            << text::Format("%ldx%ld+%ld+%ld", place.right - place.left, place.bottom - place.top,
                            place.left, place.top);
    } else if (!std::ifstream(currentPose.signalFile)) {
        PostQuitMessage(0);
    }
}

// A timer, because it also ticks inside the message loop of a modal dialog.
void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD) {
    const HWND window = FrontWindow();
    if (window == nullptr) {
        PostQuitMessage(0);
    } else if (!currentPose.signalFile.empty()) {
        AdvancePose(window);
    }
}

void Run(const DialogEntry& entry) {
    const auto workspace = com::Create<SpectraWorkspace, ISpectraWorkspace>();
    com::Call(workspace, &ISpectraWorkspace::put_ActiveSpectrum,
              com::Call(workspace, &ISpectraWorkspace::CreateSpectrum, "Demo"));

    const com::Ptr<IDispatch> control = com::CreateByProgId(entry.progId);
    SetTimer(nullptr, 0, kWatchPeriod, Watch);
    sim::Invoke(control, entry.method, entry.arguments);
    for (MSG message; GetMessageA(&message, nullptr, 0, 0) > 0;) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

}  // namespace

bool ShowDialog(const std::string& name, const Pose& pose) {
    currentPose = pose;
    for (const DialogEntry& entry : kDialogs) {
        if (!text::EqualsNoCase(name, entry.name)) continue;
        Run(entry);
        return true;
    }
    std::printf("These dialogs can be opened:\n");
    for (const DialogEntry& entry : kDialogs) std::printf("  %s\n", entry.name);
    return false;
}

}  // namespace demo
