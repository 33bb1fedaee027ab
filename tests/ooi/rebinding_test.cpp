// What a copy of the driver library is sent when an object moves between slots: a copy that other
// users kept loaded keeps what they set, and only one that is loaded anew is told the object's
// serial, configuration and cooler.
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "clib/module_dir.h"
#include "clib/text.h"
#include "tests/ooi/ooi_fixture.h"
#include "tests/support/intercept.h"

namespace {

using test::CopyPath;
using test::kNotBound;

// What a copy that starts from scratch hears from an object of type 3 with a cooler at -10.
const std::vector<std::string> kToldAnew{"SetSerial(A)", "Config(1536, 12, 0, 0)",
                                         "SetTECSetPoint(-10)", "SetTECEnable(1)"};

// An object under serial "A" and type 3, alone in slot 2 or sharing it with others of that key.
// It switched the cooler on at -10, and the others then set it to -20.
class RebindingFixture : public test::OoiFixture {
protected:
    void SetUpSlots(int others) {
        std::vector<sim::Spectrometer> attached{Ramp("A", 100.5F), Ramp("B", 200.5F)};
        for (int filler = 1; filler < 16; ++filler) {
            attached.push_back(Ramp(std::to_string(filler), 0));
        }
        sim::AttachSpectrometers(attached);

        Control placeholder = Create("B");  // slot 1, after the dialog's slot 0
        Call(control, &IOOISpec::put_USBSerial, "A");
        Call(control, &IOOISpec::put_DeviceType, 3);
        Call(control, &IOOISpec::put_QE65000TECSetPoint, -10.0);
        Call(control, &IOOISpec::put_QE65000TECEnable, VARIANT_TRUE);
        for (int other = 0; other < others; ++other) {
            const Control& twin = twins.emplace_back(Create("A"));
            Call(twin, &IOOISpec::put_DeviceType, 3);
            Call(twin, &IOOISpec::put_QE65000TECSetPoint, -20.0);
        }
        placeholder.Reset();  // slot 1 is free now
        sim::StartJournal();
    }

    // The twins' cooler is still where they set it.
    void ExpectTwinsCoolerKept() const {
        for (const Control& twin : twins) {
            EXPECT_EQ(Call(twin, &IOOISpec::get_QE65000TECTemperature), -20.0);
        }
    }

    const Control control = Create();
    std::vector<Control> twins;
};

enum class Failure { kNoFreeSlot, kCopyDoesNotLoad, kSerialRefused };

struct WayBackCase {
    std::string name;
    const wchar_t* property;
    int others;
    Failure failure;
};

void PrintTo(const WayBackCase& given, std::ostream* out) {
    *out << given.name;
}

bool IsType(const wchar_t* property) {
    return property == std::wstring_view(L"DeviceType");
}

// Each property's value in the fixture, and one that gives another key.
com::Variant FormerValueOf(const wchar_t* property) {
    return IsType(property) ? com::Variant(3) : com::Variant("A");
}
com::Variant NewValueOf(const wchar_t* property) {
    return IsType(property) ? com::Variant(4) : com::Variant("B");
}

std::vector<WayBackCase> WayBackCases() {
    const std::pair<Failure, std::string> failures[] = {{Failure::kNoFreeSlot, "NoFreeSlot"},
                                                        {Failure::kCopyDoesNotLoad, "NoCopy"},
                                                        {Failure::kSerialRefused, "Refused"}};
    std::vector<WayBackCase> cases;
    for (const wchar_t* property : {L"DeviceType", L"USBSerial"}) {
        for (const int others : {0, 1, 2}) {
            for (const auto& [failure, failureName] : failures) {
                // An object alone in its slot frees it, and so always finds one.
                if (others == 0 && failure == Failure::kNoFreeSlot) continue;
                cases.push_back({text::Narrow(property) + "With" + std::to_string(others) +
                                     "Others" + failureName,
                                 property, others, failure});
            }
        }
    }
    return cases;
}

class WayBackTest : public RebindingFixture, public testing::WithParamInterface<WayBackCase> {
protected:
    // Makes the move to slot 1, the lowest free one, fail as the case says.
    void Fail(Failure failure) {
        switch (failure) {
            case Failure::kNoFreeSlot:
                // Into slot 1 and the slots that the twins left.
                for (int filler = 1; filler <= 14; ++filler) {
                    fillers.push_back(Create(std::to_string(filler)));
                }
                break;
            case Failure::kCopyDoesNotLoad:
                test::Write(CopyPath(1), "damaged");
                held = test::HoldOpen(CopyPath(1));
                break;
            case Failure::kSerialRefused:
                sim::Refuse("OOIDrv32_1.SetSerial");
                break;
        }
    }

    std::vector<Control> fillers;
    com::Handle held;
};

TEST_P(WayBackTest, OnlyAFormerCopyLoadedAnewIsTold) {
    const WayBackCase& given = GetParam();
    SetUpSlots(given.others);
    Fail(given.failure);
    sim::StartJournal();

    const HRESULT expected = given.failure == Failure::kSerialRefused ? S_OK : kNotBound;
    EXPECT_EQ(PutAsScript(control, given.property, NewValueOf(given.property)), expected);
    const std::vector<std::string> told = sim::Calls("OOIDrv32_2.");
    if (given.others == 0) {
        EXPECT_THAT(told, testing::ElementsAreArray(kToldAnew));
        EXPECT_EQ(Call(control, &IOOISpec::get_QE65000TECTemperature), -10.0);
    } else {
        EXPECT_THAT(told, IsEmpty());
        ExpectTwinsCoolerKept();
    }
    EXPECT_EQ(Call(control, &IOOISpec::get_DeviceType), 3);
    EXPECT_EQ(Call(control, &IOOISpec::get_USBSerial), "A");
    EXPECT_EQ(Scan(control), 1);
    EXPECT_THAT(sim::Calls("OOIDrv32_2.DoScan"), testing::SizeIs(1));
}

INSTANTIATE_TEST_SUITE_P(All, WayBackTest, testing::ValuesIn(WayBackCases()),
                         [](const auto& test) { return test.param.name; });

// The copy of slot 2, the object's former one, can no longer be read.
BOOL WINAPI ReadAllButTheFormerCopy(HANDLE file, void* data, DWORD size, DWORD* read,
                                    OVERLAPPED* overlapped) {
    std::string path(MAX_PATH, '\0');
    path.resize(GetFinalPathNameByHandleA(file, path.data(), MAX_PATH, 0));
    if (text::Lower(path).ends_with("ooidrv32_2.dll")) {
        SetLastError(ERROR_READ_FAULT);
        return FALSE;
    }
    return ReadFile(file, data, size, read, overlapped);
}

class BlockedWayBackTest : public WayBackTest {};

// The change fails, and so does the way back to the former copy: the script hears of it, and the
// object no longer has a driver to scan with. The others keep theirs.
TEST_P(BlockedWayBackTest, FailsThePutAndLeavesTheObjectWithoutADriver) {
    const WayBackCase& given = GetParam();
    SetUpSlots(given.others);
    Fail(given.failure);
    const test::Intercept seam("KorvexOOI.dll", "ReadFile", ReadAllButTheFormerCopy);

    EXPECT_EQ(PutAsScript(control, given.property, NewValueOf(given.property)),
              HRESULT_FROM_WIN32(ERROR_READ_FAULT));
    EXPECT_EQ(Call(control, &IOOISpec::get_USBSerial), "");
    EXPECT_EQ(Scan(control), 0);
    ExpectTwinsCoolerKept();
}

INSTANTIATE_TEST_SUITE_P(All, BlockedWayBackTest, testing::ValuesIn(WayBackCases()),
                         [](const auto& test) { return test.param.name; });

struct ComingBackCase {
    std::string name;
    const wchar_t* property;
    int others;
    std::vector<std::string> calls;  // after the number of the slot
};

void PrintTo(const ComingBackCase& given, std::ostream* out) {
    *out << given.name;
}

// clang-format off
const ComingBackCase kComingBackCases[] = {
    // Its former copy was unloaded, so it comes back into the lowest free slot, which starts anew.
    {"DeviceTypeAlone", L"DeviceType", 0, {"1.SetSerial(A)", "1.GetSerial()", "1.SetSerial(A)",
                                           "1.Config(1536, 12, 0, 0)", "1.SetTECSetPoint(-10)",
                                           "1.SetTECEnable(1)"}},
    {"USBSerialAlone", L"USBSerial", 0, {"1.SetSerial(A)", "1.Config(1536, 12, 0, 0)",
                                         "1.SetTECSetPoint(-10)", "1.SetTECEnable(1)"}},
    // A setter still sends what it always sends: the serial, and a type's configuration.
    {"DeviceTypeWithOthers", L"DeviceType", 1, {"2.SetSerial(A)", "2.GetSerial()", "2.SetSerial(A)",
                                                "2.Config(1536, 12, 0, 0)"}},
    {"USBSerialWithOthers", L"USBSerial", 1, {"2.SetSerial(A)"}},
};
// clang-format on

class ComingBackTest : public RebindingFixture,
                       public testing::WithParamInterface<ComingBackCase> {};

TEST_P(ComingBackTest, OnlyACopyLoadedAnewGetsTheObjectsCooler) {
    const ComingBackCase& given = GetParam();
    SetUpSlots(given.others);
    EXPECT_EQ(PutAsScript(control, given.property, NewValueOf(given.property)), S_OK);
    EXPECT_THAT(sim::Calls("OOIDrv32_2."), IsEmpty());

    sim::StartJournal();
    EXPECT_EQ(PutAsScript(control, given.property, FormerValueOf(given.property)), S_OK);
    EXPECT_THAT(TakeDriverCalls(), testing::ElementsAreArray(given.calls));
    ExpectTwinsCoolerKept();
    EXPECT_EQ(Call(control, &IOOISpec::get_DeviceType), 3);
}

INSTANTIATE_TEST_SUITE_P(All, ComingBackTest, testing::ValuesIn(kComingBackCases),
                         [](const auto& test) { return test.param.name; });

using RebindingTest = test::OoiFixture;

// Users whose copy never loaded hold the slot, but nobody has its library loaded.
TEST_F(RebindingTest, ASlotThatOnlyUnloadedUsersHoldIsLoadedAnew) {
    const std::string original = GetModuleDir() + "OOIDrv32.dll";
    std::ostringstream library;
    library << std::ifstream(original, std::ios::binary).rdbuf();
    ASSERT_TRUE(DeleteFileA(original.c_str()));
    const Control waiting = Create();  // in slot 0 with the dialog's, neither loaded
    test::Write(original, library.str());

    const Control control = Create();
    Call(control, &IOOISpec::put_USBSerial, "A");
    Call(control, &IOOISpec::put_QE65000TECSetPoint, -10.0);
    sim::StartJournal();
    Call(control, &IOOISpec::put_USBSerial, "");
    EXPECT_THAT(TakeDriverCalls(), ElementsAre("0.SetTECSetPoint(-10)"));
}

}  // namespace
