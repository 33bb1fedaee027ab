#include "sim/bench/reloads.h"

#include <optional>

#include "clib/com/create.h"
#include "clib/text.h"
#include "sim/settings.h"
#include "tests/support/intercept.h"

namespace bench {
namespace {

constexpr char kLink[] = "KorvexController.dll";

void WINAPI NoWait(DWORD) {}

}  // namespace

const std::vector<Server>& Servers() {
    static const std::vector<Server> servers{
        {"KorvexController", {"Controller", "ZephCom", "ZephDDE"}},
        {"KorvexIlvon", {"ZephScan", "ZephIlvonFixed"}},
        {"KorvexJoystick", {"ZephJoystick"}},
        {"KorvexKVR", {"ZephKVR"}},
        {"KorvexLift", {"ZephLift"}},
        {"KorvexOOI", {"OOISpec"}},
        {"KorvexPID", {"ZephPID"}},
        {"KorvexPort", {"ZephPort"}},
        {"KorvexSpectrograph", {"ZephSpectrograph", "JobinYvonController"}},
        {"KorvexTelescope", {"Telescope", "ZephOptimize"}},
        {"KorvexTools", {"ZephTools"}},
        {"KorvexTriax", {"ZephTriax"}},
    };
    return servers;
}

bool TakeLinesOut() {
    const bool link = sim::WriteSetting("COMMUNICATION32", "Com", "");
    return sim::WriteSetting("JobinYvon", "Port", "") && link;
}

bool Reload(const Server& server) {
    std::vector<com::Ptr<IDispatch>> objects;
    for (const std::string& name : server.classes) {
        objects.push_back(com::CreateByProgId(text::Widen(server.name + "." + name).c_str()));
        // A script host reads the object's type before it calls, which loads the type library.
        com::Ptr<ITypeInfo> type;
        if (FAILED(objects.back()->GetTypeInfo(0, LOCALE_USER_DEFAULT, type.Put()))) return false;
    }
    {
        // Each object of the link waits a tenth of a second as it goes, which over many rounds
        // would take minutes, and has nothing to do with the load.
        std::optional<test::Intercept> quickParting;
        if (GetModuleHandleA(kLink) != nullptr) quickParting.emplace(kLink, "Sleep", NoWait);
        objects.clear();
    }
    CoFreeUnusedLibrariesEx(0, 0);
    return CouldUnload(server.name + ".dll");
}

bool CouldUnload(const std::string& library) {
    using CanUnloadNow = HRESULT WINAPI();
    const HMODULE loaded = GetModuleHandleA(library.c_str());
    if (loaded == nullptr) return true;  // freed already
    const auto canUnload = reinterpret_cast<CanUnloadNow*>(
        reinterpret_cast<void*>(GetProcAddress(loaded, "DllCanUnloadNow")));
    return canUnload != nullptr && canUnload() == S_OK;
}

}  // namespace bench
