// A host may unload every server that it no longer uses and load it again, any number of times.
#include <optional>
#include <vector>

#include "clib/text.h"
#include "sim/bench/resources.h"
#include "tests/support/fixture.h"
#include "tests/support/intercept.h"

namespace {

struct ServerCase {
    std::string name;
    std::vector<std::string> classes;
};

const ServerCase kServers[] = {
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

constexpr char kLink[] = "KorvexController.dll";

void WINAPI NoWait(DWORD) {}

void PrintTo(const ServerCase& server, std::ostream* out) {
    *out << server.name;
}

class ReloadTest : public test::Fixture, public testing::WithParamInterface<ServerCase> {
protected:
    // Without lines, so that a round costs no more than the load itself.
    ReloadTest() {
        test::WriteSettings("COMMUNICATION32", {{"Com", ""}});
        test::WriteSettings("JobinYvon", {{"Port", ""}});
    }

    // Creates and releases an object of each class, and lets the server go.
    void Round() const {
        std::vector<com::Ptr<IDispatch>> objects;
        for (const std::string& name : server.classes) {
            objects.push_back(com::CreateByProgId(text::Widen(server.name + "." + name).c_str()));
        }
        {
            // Each object of the link waits a tenth of a second as it goes, which over so many
            // rounds would take minutes, and has nothing to do with the load.
            std::optional<test::Intercept> quickParting;
            if (GetModuleHandleA(kLink) != nullptr) quickParting.emplace(kLink, "Sleep", NoWait);
            objects.clear();
        }
        CoFreeUnusedLibrariesEx(0, 0);
        ASSERT_EQ(GetModuleHandleA(file.c_str()), nullptr);
    }

    const ServerCase& server = GetParam();
    const std::string file = server.name + ".dll";
};

// A process has little more than a thousand slots, so a server that lost one at each load would
// exhaust them long before the end. The count begins after a few rounds, because the first ones
// start a thread that the process keeps.
TEST_P(ReloadTest, TakesNoThreadSlotsNorThreadsForGood) {
    constexpr int kWarmUpRounds = 10;
    constexpr int kRounds = 1200;
    constexpr int kRoundsBetweenCounts = 100;
    const auto held = [] {
        const bench::Resources resources = bench::CountResources();
        return std::pair(resources.threadSlots, resources.threads);
    };
    for (int round = 0; round < kWarmUpRounds; ++round) ASSERT_NO_FATAL_FAILURE(Round());
    const auto before = held();
    for (int round = 1; round <= kRounds; ++round) {
        ASSERT_NO_FATAL_FAILURE(Round());
        if (round % kRoundsBetweenCounts != 0) continue;
        ASSERT_EQ(held(), before) << "after " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(All, ReloadTest, testing::ValuesIn(kServers),
                         [](const auto& test) { return test.param.name; });

}  // namespace
