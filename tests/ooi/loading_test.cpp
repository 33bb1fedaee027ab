// The slots, and the copies of the driver library behind them.
#include <fstream>
#include <sstream>

#include "clib/com/variant.h"
#include "clib/module_dir.h"
#include "sim/bench/reloads.h"
#include "sim/bench/resources.h"
#include "tests/ooi/ooi_fixture.h"
#include "tests/support/intercept.h"

namespace {

using test::CopyPath;
using test::HoldOpen;
using test::kNotBound;
using test::Write;

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string Read(const std::string& path) {
    std::ostringstream content;
    content << std::ifstream(path, std::ios::binary).rdbuf();
    return content.str();
}

std::vector<int> LoadedSlots() {
    std::vector<int> slots;
    for (int slot = 0; slot <= 16; ++slot) {
        if (GetModuleHandleA(CopyPath(slot).c_str()) != nullptr) slots.push_back(slot);
    }
    return slots;
}

class LoadingTest : public test::OoiFixture {
protected:
    // Nothing reaches a driver that never loaded, and nothing is stored; a script sees no error.
    void ExpectNotLoaded(const Control& control) const {
        sim::StartJournal();
        EXPECT_EQ(PutAsScript(control, L"USBSerial", com::Variant("A")), S_OK);
        EXPECT_EQ(PutAsScript(control, L"DeviceType", com::Variant(1)), S_OK);
        Call(control, &IOOISpec::put_StrobeEnable, VARIANT_TRUE);
        Call(control, &IOOISpec::put_QE65000TECEnable, VARIANT_FALSE);
        Call(control, &IOOISpec::put_QE65000TECSetPoint, -5.0);
        Call(control, &IOOISpec::DummyReadout);
        Call(control, &IOOISpec::ScanWithLastParameters);
        EXPECT_EQ(Call(control, &IOOISpec::get_USBSerial), "");
        EXPECT_EQ(Call(control, &IOOISpec::get_DeviceType), -1);
        EXPECT_EQ(Call(control, &IOOISpec::get_StrobeEnable), 0);
        EXPECT_EQ(Call(control, &IOOISpec::get_QE65000TECEnable), 1);
        EXPECT_EQ(Call(control, &IOOISpec::get_QE65000TECSetPoint), 0.0);
        EXPECT_EQ(Call(control, &IOOISpec::get_QE65000TECTemperature), 0.0);
        EXPECT_EQ(Call(control, &IOOISpec::ScanSignalLevel, 10.0), -1.0);
        EXPECT_EQ(Scan(control), 0);
        EXPECT_THAT(sim::Calls("Spectrum.BeginUpdate"), IsEmpty());
        EXPECT_THAT(TakeDriverCalls(), IsEmpty());
    }

    // With the dialog's, these take all sixteen slots.
    static std::vector<Control> FillTheSlots() {
        std::vector<sim::Spectrometer> attached{Ramp("A", 0)};
        for (int slot = 1; slot < 16; ++slot) attached.push_back(Ramp(std::to_string(slot), 0));
        sim::AttachSpectrometers(attached);
        std::vector<Control> controls;
        for (int slot = 1; slot < 16; ++slot) controls.push_back(Create(std::to_string(slot)));
        return controls;
    }

    const std::string original = GetModuleDir() + "OOIDrv32.dll";
    const std::string library = Read(original);
};

TEST_F(LoadingTest, EqualKeysShareASlotAndANewKeyTakesTheLowestFreeOne) {
    Write(CopyPath(15), "left by an earlier process");
    Control first = Create("A");
    EXPECT_FALSE(Exists(CopyPath(15)));
    Control twin = Create("A");
    EXPECT_THAT(LoadedSlots(), ElementsAre(0, 1));  // slot 0 is the dialog's

    Control other = Create("B");
    first.Reset();
    EXPECT_THAT(LoadedSlots(), ElementsAre(0, 1, 2));
    twin.Reset();
    EXPECT_THAT(LoadedSlots(), ElementsAre(0, 2));

    Control typed = Create("B");
    Call(typed, &IOOISpec::put_DeviceType, 4);
    EXPECT_THAT(LoadedSlots(), ElementsAre(0, 1, 2));
    EXPECT_EQ(sim::Calls("OOIDrv32_1.Config").size(), 1u);

    other.Reset();
    typed.Reset();
    EXPECT_THAT(LoadedSlots(), IsEmpty());
}

TEST_F(LoadingTest, AKeyThatFindsNoSlotLeavesTheObjectUnderItsFormerKey) {
    const std::vector<Control> controls = FillTheSlots();
    EXPECT_EQ(LoadedSlots().size(), 16u);

    const Control control = Create("3");  // shares slot 3
    sim::StartJournal();
    EXPECT_EQ(test::FailureOf([&] { Call(control, &IOOISpec::put_DeviceType, 2); }), kNotBound);
    EXPECT_EQ(test::FailureOf([&] { Call(control, &IOOISpec::put_USBSerial, "A"); }), kNotBound);
    EXPECT_EQ(Call(control, &IOOISpec::get_DeviceType), -1);
    EXPECT_EQ(Call(control, &IOOISpec::get_USBSerial), "3");
    EXPECT_EQ(Scan(control), 1);
    EXPECT_THAT(TakeDriverCalls(),
                ElementsAre("3.GetSerial()", "3.GetNumberOfPixels()", "3.StrobeEnable(0)",
                            "3.GetSerial()", "3.SetSerial(3)", "3.DoScan(10, 1, 1000)"));

    // Once shown, the dialog no longer holds the key that every new object starts with.
    Call(control, &IOOISpec::ShowSpectrograph);
    EXPECT_EQ(LoadedSlots().size(), 16u);
    ExpectNotLoaded(Create());

    EXPECT_EQ(Scan(controls.back()), 1);
}

TEST_F(LoadingTest, AKeyWhoseCopyDoesNotLoadLeavesTheObjectUnderItsFormerKey) {
    const Control control = Create("A");
    const Control twin = Create("A");  // keeps slot 1 in use
    Write(CopyPath(2), "damaged");
    com::Handle held = HoldOpen(CopyPath(2));
    sim::StartJournal();

    EXPECT_EQ(PutAsScript(control, L"DeviceType", com::Variant(2)), kNotBound);
    EXPECT_EQ(PutAsScript(control, L"USBSerial", com::Variant("B")), kNotBound);
    EXPECT_EQ(Call(control, &IOOISpec::get_DeviceType), -1);
    EXPECT_EQ(Scan(control), 1);
    EXPECT_THAT(TakeDriverCalls(),
                ElementsAre("1.GetNumberOfPixels()", "1.StrobeEnable(0)", "1.GetSerial()",
                            "1.SetSerial(A)", "1.DoScan(10, 1, 1000)"));
    EXPECT_THAT(LoadedSlots(), ElementsAre(0, 1));

    held.reset();
    Call(control, &IOOISpec::put_DeviceType, 2);
    EXPECT_EQ(Call(control, &IOOISpec::get_DeviceType), 2);
    EXPECT_THAT(LoadedSlots(), ElementsAre(0, 1, 2));
}

// A lower slot that is free would be the first choice, but only the object's own copy is known to
// load.
TEST_F(LoadingTest, AnObjectAloneInItsSlotGoesBackToThatSlot) {
    Control left = Create("A");
    const Control control = Create("B");
    left.Reset();
    Write(CopyPath(1), "damaged");
    const com::Handle held = HoldOpen(CopyPath(1));

    EXPECT_EQ(test::FailureOf([&] { Call(control, &IOOISpec::put_DeviceType, 2); }), kNotBound);
    EXPECT_EQ(test::FailureOf([&] { Call(control, &IOOISpec::put_USBSerial, "A"); }), kNotBound);
    EXPECT_THAT(LoadedSlots(), ElementsAre(0, 2));
    EXPECT_EQ(Scan(control), 1);
    EXPECT_THAT(Recorded(), ElementsAre(ElementsAre(200.5, 201.5)));
}

TEST_F(LoadingTest, AMissingOrDamagedLibraryIsNotLoaded) {
    Create();  // leaves a good copy behind, which can no longer be vouched for
    ASSERT_TRUE(DeleteFileA(original.c_str()));
    ExpectNotLoaded(Create());

    Call(Create(), &IOOISpec::ShowSpectrograph);

    Write(original, library.substr(0, 100));
    ExpectNotLoaded(Create());
    EXPECT_THAT(LoadedSlots(), IsEmpty());
}

TEST_F(LoadingTest, ALibraryThatLacksAnEntryPointIsFreedAgain) {
    // One that is called, and the two that never are.
    for (const std::string name :
         {"OOI_DoScan", "OOI_IdentifyAllUSB2000Plus", "OOI_IdentifyAllHR2000"}) {
        SCOPED_TRACE(name);
        std::string renamed = library;
        for (size_t at; (at = renamed.find(name)) != std::string::npos;) {
            ++renamed[at + name.size() - 1];
        }
        Write(original, renamed);
        const Control control = Create();
        ExpectNotLoaded(control);
        EXPECT_THAT(LoadedSlots(), IsEmpty());
        EXPECT_TRUE(com::Library(LoadLibraryA(CopyPath(0).c_str())));
    }
}

TEST_F(LoadingTest, OnlyAnExactCopyIsEverLoaded) {
    const Control control = Create();
    std::string altered = library;
    ++altered[altered.find("DOS mode")];  // of the same size, and it would load

    for (const std::string& planted : {altered, library + "x", library.substr(0, 100)}) {
        Write(CopyPath(1), planted);
        EXPECT_EQ(Scan(Create("A")), 1);
        EXPECT_TRUE(Read(CopyPath(1)) == library);
    }

    // A file that somebody holds open cannot be replaced, which matters only if it differs.
    com::Handle held = HoldOpen(CopyPath(1));
    EXPECT_EQ(Scan(Create("A")), 1);
    held.reset();
    Write(CopyPath(1), altered);
    held = HoldOpen(CopyPath(1));
    EXPECT_EQ(test::FailureOf([&] { Call(control, &IOOISpec::put_USBSerial, "A"); }), kNotBound);
    EXPECT_THAT(LoadedSlots(), ElementsAre(0));
}

BOOL WINAPI WriteToFullDisk(HANDLE file, const void* data, DWORD size, DWORD* written,
                            OVERLAPPED*) {
    return WriteFile(file, data, size / 2, written, nullptr);
}

TEST_F(LoadingTest, APartlyWrittenCopyIsRemovedAndItsSlotFreed) {
    const com::Library server(LoadLibraryA("KorvexOOI.dll"));
    {
        const test::Intercept seam("KorvexOOI.dll", "WriteFile", WriteToFullDisk);
        EXPECT_EQ(test::FailureOf([] { Create(); }), HRESULT_FROM_WIN32(ERROR_DISK_FULL));
        EXPECT_FALSE(Exists(CopyPath(0)));
    }
    const Control control = Create();
    Call(control, &IOOISpec::ShowSpectrograph);  // moves the dialog out of slot 0
    Call(control, &IOOISpec::put_USBSerial, "B");
    EXPECT_THAT(LoadedSlots(), ElementsAre(0, 1));
}

TEST_F(LoadingTest, TheServerLetsGoRightAfterAScan) {
    // Holds the progress thread up, so that it is still at work when the object is released.
    sim::Before("ProgressWindow.Close", [] { Sleep(300); });
    const int threadsBefore = bench::CountResources().threads;
    EXPECT_EQ(Scan(Create()), 1);
    EXPECT_EQ(sim::Calls("ProgressWindow.Close").size(), 1u);
    EXPECT_EQ(sim::LiveObjects("ProgressWindow"), 0);
    EXPECT_EQ(bench::CountResources().threads, threadsBefore);
    CoFreeUnusedLibrariesEx(0, 0);
    EXPECT_TRUE(bench::CouldUnload("KorvexOOI.dll"));
    EXPECT_THAT(LoadedSlots(), IsEmpty());
}

}  // namespace
