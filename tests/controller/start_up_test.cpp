#include "idl/KorvexController.h"
#include "tests/support/fixture.h"
#include "tests/support/intercept.h"
#include "tests/support/scripted_device.h"

namespace {

using namespace std::chrono_literals;

constexpr char kServer[] = "KorvexController.dll";
constexpr char kSection[] = "COMMUNICATION32";
constexpr char kStarting[] = "ShowText(Initializing Ilvon controller...)";
constexpr char kFailed[] = "ShowText(Ilvon controller initialization faild! Please check cabels.)";

std::vector<std::string> openings;

// A pty has no handshake to read back, so the settings are taken on their way to the driver.
BOOL WINAPI NoteOpening(HANDLE, DCB* settings) {
    if (settings->fDtrControl == DTR_CONTROL_ENABLE) {
        const bool handshake = settings->fRtsControl == RTS_CONTROL_HANDSHAKE;
        openings.push_back(std::to_string(settings->BaudRate) + (handshake ? " RTS" : ""));
    }
    return TRUE;
}

BOOL WINAPI GiveIdleSettings(HANDLE, DCB* settings) {
    *settings = {.DCBlength = sizeof *settings};
    return TRUE;
}

int blankLinesLeft = 0;

// As an adapter that is pulled while the start-up sends its blank lines.
BOOL WINAPI LoseTheLineAtTheSecondBlank(HANDLE device, const void* bytes, DWORD size,
                                        DWORD* written, OVERLAPPED* transfer) {
    if (size == 1 && *static_cast<const char*>(bytes) == '\r' && --blankLinesLeft == 0) {
        SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    return WriteFile(device, bytes, size, written, transfer);
}

class StartUpTest : public test::Fixture {
protected:
    static com::Ptr<IController> Connect() { return com::Create<Controller, IController>(); }

    static void ExpectOffline(const com::Ptr<IController>& link) {
        EXPECT_EQ(Call(link, &IController::SendWaitReply, "anything", 0), "OK");
        EXPECT_EQ(Call(link, &IController::SendWaitMultiline, "XSTA", 0), "");
        EXPECT_EQ(Call(link, &IController::Busy), 0);
        EXPECT_EQ(Call(link, &IController::IsScanReady), 1);
        EXPECT_EQ(Call(link, &IController::WaitReady), 1);
        EXPECT_EQ(Call(link, &IController::ReceiveChar, 0), 0);
        EXPECT_EQ(Call(link, &IController::State), 0);
        Call(link, &IController::AbortScan);
    }

    void ExpectOnline(const com::Ptr<IController>& link) {
        box.Expect({{"ping", "pong"}});
        EXPECT_EQ(Call(link, &IController::SendWaitReply, "ping", 0), "pong");
    }

    const test::Intercept reading{kServer, "GetCommState", GiveIdleSettings};
    const test::Intercept writing{kServer, "SetCommState", NoteOpening};
    test::ScriptedBox box;
};

TEST_F(StartUpTest, GreetsTheBoxOncePerProcess) {
    test::WriteSettings(kSection, {{"Com", " " + text::Lower(box.Port()) + " "}});
    box.Expect({{"z", "noise"}, {"z", "Entering command mode"}, {"", ""}, {"", ""}});
    Connect();
    ExpectOnline(Connect());
    EXPECT_THAT(openings, ElementsAre("57600"));
    EXPECT_THAT(sim::Calls("StatusWindow."), ElementsAre("Create()", kStarting));
    EXPECT_EQ(sim::LiveObjects("StatusWindow") + sim::LiveObjects("SettingsStore"), 0);
}

TEST_F(StartUpTest, TeachesTheBoxItsRateAndHandshake) {
    test::WriteSettings(kSection, {{"Baud", "19250"}, {"UseCTSRTS", "True"}});
    box.ExpectBytes({{"z\r", "\xF0\x80\r"}, {"z\r", ""}});
    box.Expect({{"z", "?CMD"},
                {"z", "?CMD"},
                {"sbau 192", ""},
                {"z", "?CMD"},
                {"z", "?CMD"},
                {"SCTS", ""},
                {"", ""},
                {"", ""}});
    ExpectOnline(Connect());
    EXPECT_THAT(openings, ElementsAre("19250", "57600", "19250", "19250 RTS"));
    EXPECT_EQ(test::ReadHostFile("comerror.log"), "") << "logging is off by default";
}

TEST_F(StartUpTest, GoesOfflineWhenTheBoxNeverAnswersAndComesBackWhenForced) {
    box.Expect({{"z", "?CMD"}, {"z", "?cmd"}});
    box.ExpectBytes({{"z\rz\rsbau 576\rz\rz\r", ""}});
    const auto link = Connect();
    EXPECT_THAT(sim::Calls("StatusWindow."), ElementsAre("Create()", kStarting, kFailed));
    ExpectOffline(Connect());

    box.ExpectStartUp();
    Call(link, &IController::ForceInit);
    ExpectOnline(link);
}

// What the start-up's greetings left owing is no one's to wait for once the link is offline.
TEST_F(StartUpTest, AnOfflineLinkWaitsForNothing) {
    box.ExpectBytes({{"z\rz\rz\rz\rsbau 576\rz\rz\r", ""}});
    const auto link = Connect();
    const test::Remarks remark(box, {{3s, "Hello\r"}});
    box.ExpectBytes({{"abc", "abc"}});
    Call(link, &IController::Send, "abc", 1);
    EXPECT_EQ(Call(link, &IController::Receive, 5000), "Hello");
}

// A box that answers the start-up's blank lines with a line of its own has answered them whole:
// the first command after the start-up waits only for the quiet, so that what the box says a few
// seconds later reaches the caller.
TEST_F(StartUpTest, ABlankLineThatTheBoxAnsweredOwesNothing) {
    box.ExpectBytes(
        {{"z\r", "z\r?CMD\r"}, {"z\r", "z\r?CMD\r"}, {"\r", "\r\n?CMD\r"}, {"\r", "\r?CMD\r"}});
    const auto link = Connect();
    const test::Remarks remark(box, {{3s, "Hello\r"}});
    box.Expect({{"ping", "pong"}});
    EXPECT_EQ(Call(link, &IController::SendWaitReply, "ping", 1000), "pong");
    EXPECT_EQ(Call(link, &IController::Receive, 5000), "Hello");
}

// The terminal's going asks for a new start-up, which has to talk to the box that is there now.
TEST_F(StartUpTest, TheNextObjectAfterTheTerminalWentGreetsABoxThatWasAbsentOrSilent) {
    sim::Unplug(sim::Cable::kController);
    user.Expect({"Error opening " + text::Upper(box.Port()) + "!", "KorvexController"});
    auto link = Connect();
    Call(link, &IController::ShowTerminalControl);
    link.Reset();

    sim::Plug(sim::Cable::kController);
    test::ScriptedBox present;
    present.ExpectStartUp();
    link = Connect();
    present.Expect({{"ping", "pong"}});
    EXPECT_EQ(Call(link, &IController::SendWaitReply, "ping", 0), "pong");

    present.ExpectBytes({{"z\rz\rz\rz\rsbau 576\rz\rz\r", ""}});
    Call(link, &IController::ForceInit);
    Call(link, &IController::ShowTerminalControl);
    link.Reset();
    present.Verify();
    present.ExpectStartUp();
    link = Connect();
    present.Expect({{"ping", "pong"}});
    EXPECT_EQ(Call(link, &IController::SendWaitReply, "ping", 0), "pong");
}

TEST_F(StartUpTest, WithoutADeviceNothingIsOpened) {
    test::WriteSettings(kSection, {{"Com", "  "}});
    const auto link = Connect();
    ExpectOffline(link);
    EXPECT_EQ(Call(link, &IController::Stop), 1);
    EXPECT_THAT(openings, IsEmpty());
    EXPECT_THAT(sim::Calls("StatusWindow."), IsEmpty());
}

TEST_F(StartUpTest, SkipInitLeavesThePortOpenForRawWrites) {
    test::WriteSettings(kSection, {{"SkipInit", "1"}});
    const auto link = Connect();
    ExpectOffline(link);
    box.ExpectBytes({{"STOP\rSTOP\rSTOP\r", ""}});
    EXPECT_EQ(Call(link, &IController::Stop), 1);
    box.Verify();
}

TEST_F(StartUpTest, TellsOfADeviceThatCannotBeOpened) {
    test::WriteSettings(kSection, {{"Com", "com199"}, {"EnableLogging", "True"}});
    user.Expect({"Error opening COM199!", "KorvexController"});
    ExpectOffline(Connect());
    EXPECT_THAT(test::ReadHostFile("comerror.log").value(), HasSubstr("}: COM \366ffnen: "));
}

TEST_F(StartUpTest, SetCommPropertiesSwitchesTheBoxBeforeThePort) {
    box.ExpectStartUp();
    const auto link = Connect();
    box.Expect({{"sbau 96", ""}});
    box.ExpectStartUp();
    EXPECT_EQ(Call(link, &IController::SetCommProperties, text::Lower(box.Port()), 9600), 1);
    EXPECT_THAT(openings, ElementsAre("57600", "9600"));
    EXPECT_EQ(sim::ReadSetting(kSection, "Baud"), "9600");
    EXPECT_EQ(sim::ReadSetting(kSection, "Com"), text::Lower(box.Port()));

    // The link comes up again, but on the device that is still stored.
    sim::Refuse("SettingsStore.WriteValue");
    box.ExpectStartUp();
    EXPECT_EQ(Call(link, &IController::SetCommProperties, "COM199", 9600), 0);
}

TEST_F(StartUpTest, SetCommPropertiesRefusesARateThatTheBoxCannotBeTold) {
    box.ExpectStartUp();
    const auto link = Connect();
    for (const int baud : {INT_MIN, INT_MAX, 0, -9600, 250, 921700}) {
        EXPECT_EQ(Call(link, &IController::SetCommProperties, "COM7", baud), 0) << baud;
    }
    box.Verify();
    EXPECT_EQ(sim::ReadSetting(kSection, "Baud"), std::nullopt);
    EXPECT_EQ(sim::ReadSetting(kSection, "Com"), box.Port());
    ExpectOnline(link);

    box.Expect({{"sbau 9216", ""}});
    box.ExpectStartUp();
    EXPECT_EQ(Call(link, &IController::SetCommProperties, box.Port(), 921600), 1);
    EXPECT_THAT(openings, ElementsAre("57600", "921600"));
}

BOOL WINAPI RefuseHandshake(HANDLE, DCB* settings) {
    if (settings->fRtsControl != RTS_CONTROL_HANDSHAKE) return TRUE;
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

TEST_F(StartUpTest, APortThatRefusesTheHandshakeLeavesTheLinkOffline) {
    const test::Intercept seam(kServer, "SetCommState", RefuseHandshake);
    test::WriteSettings(kSection, {{"UseCTSRTS", "True"}});
    box.Expect({{"z", "?CMD"}, {"z", "?CMD"}, {"SCTS", ""}});
    ExpectOffline(Connect());
}

TEST_F(StartUpTest, ALineThatGoesDuringTheStartUpIsNoSuccessAndIsOpenedAgainByTheNext) {
    test::WriteSettings(kSection, {{"Com", ""}});
    const auto link = Connect();
    {
        const test::Intercept seam(kServer, "WriteFile", LoseTheLineAtTheSecondBlank);
        blankLinesLeft = 2;
        box.Expect({{"z", "?CMD"}, {"z", "?CMD"}, {"", ""}});
        EXPECT_EQ(Call(link, &IController::SetCommProperties, box.Port(), 57600), 0);
        box.Verify();
    }
    box.ExpectStartUp();
    ExpectOnline(Connect());
}

TEST_F(StartUpTest, AnErrorInTheExchangeIsNoSuccess) {
    test::WriteSettings(kSection, {{"Com", ""}});
    const auto link = Connect();
    sim::Fail("StatusWindow.Create", E_NOINTERFACE);
    EXPECT_EQ(Call(link, &IController::SetCommProperties, box.Port(), 57600), 0);
    ExpectOffline(link);

    sim::Fail("StatusWindow.Create", E_ACCESSDENIED);
    EXPECT_EQ(link->ForceInit(), E_ACCESSDENIED);
}

// An adapter that is pulled at one moment of the start-up: at one of its writes, right after one
// has gone out, or at one of the port's opens, or at the settings that an open applies. From then
// on every call on it fails, with the errors that a pty whose far end has gone gives.
struct Pull {
    // The last: only the settings fail, with an error that tells of the loss, and a look at the
    // line still answers, as some drivers do.
    enum Moment { kAtWrite, kAfterWrite, kAtOpen, kAtSettings, kSettingsOnly } moment;
    int count;          // of the write, the open or the settings, from 1
    int heard;          // lines of the conversation below that reach the box first
    bool back = false;  // the adapter is back in time for the next open
};

// Every step of a start-up that teaches the box its rate and the handshake.
const std::vector<test::Exchange> kTeachingStartUp = {
    {"z", "huh"},  {"z", "huh"},  {"z", "?CMD"}, {"z", "?CMD"}, {"sbau 192", ""},
    {"z", "?CMD"}, {"z", "?CMD"}, {"SCTS", ""},  {"", ""},      {"", ""},
};

Pull pull;
int writes = 0;
int opens = 0;
bool pulled = false;

BOOL WINAPI WriteToPulled(HANDLE device, const void* bytes, DWORD size, DWORD* written,
                          OVERLAPPED* transfer) {
    const bool now = transfer != nullptr && ++writes == pull.count;
    if (pulled || (now && pull.moment == Pull::kAtWrite)) {
        pulled = true;
        SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    const BOOL result = WriteFile(device, bytes, size, written, transfer);
    pulled = now && pull.moment == Pull::kAfterWrite;
    return result;
}

BOOL WINAPI ReadFromPulled(HANDLE device, void* bytes, DWORD size, DWORD* read,
                           OVERLAPPED* transfer) {
    if (!pulled) return ReadFile(device, bytes, size, read, transfer);
    SetLastError(ERROR_BROKEN_PIPE);
    return FALSE;
}

BOOL WINAPI LookAtPulled(HANDLE device, DWORD* conditions, COMSTAT* status) {
    if (!pulled) return ClearCommError(device, conditions, status);
    SetLastError(ERROR_NOT_READY);
    return FALSE;
}

HANDLE WINAPI OpenPulled(const char* name, DWORD access, DWORD sharing,
                         SECURITY_ATTRIBUTES* security, DWORD disposition, DWORD flags,
                         HANDLE model) {
    const bool isPort = (flags & FILE_FLAG_OVERLAPPED) != 0;
    if (isPort && pull.back) pulled = false;
    if (isPort && pull.moment == Pull::kAtOpen && ++opens == pull.count) pulled = true;
    if (!isPort || !pulled) {
        return CreateFileA(name, access, sharing, security, disposition, flags, model);
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
}

int settingsApplied = 0;

BOOL WINAPI ApplyToPulled(HANDLE device, DCB* settings) {
    const bool ours = settings->fDtrControl == DTR_CONTROL_ENABLE;  // not the ones put back
    const bool now = ours && ++settingsApplied == pull.count;
    if (now && pull.moment == Pull::kAtSettings) pulled = true;
    if (!pulled && !(now && pull.moment == Pull::kSettingsOnly)) {
        return SetCommState(device, settings);
    }
    SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
}

class PulledInTheStartUpTest : public StartUpTest, public testing::WithParamInterface<Pull> {};

// Wherever the line goes, nothing more is sent, the start-up fails and leaves the link neither
// started nor offline, with the port let go, and the next object's start-up opens it again.
TEST_P(PulledInTheStartUpTest, FailsAndLeavesTheStartUpToTheNextObject) {
    test::WriteSettings(kSection, {{"Com", ""}, {"Baud", "19200"}, {"UseCTSRTS", "True"}});
    const auto link = Connect();
    pull = GetParam();
    box.Expect({kTeachingStartUp.begin(), kTeachingStartUp.begin() + pull.heard});
    // The first open is the one that tells when it fails.
    if (pull.moment == Pull::kSettingsOnly && pull.count == 1) {
        user.Expect({"Error opening " + text::Upper(box.Port()) + "!", "KorvexController"});
    }
    {
        const test::Intercept writing(kServer, "WriteFile", WriteToPulled);
        const test::Intercept reading(kServer, "ReadFile", ReadFromPulled);
        const test::Intercept looking(kServer, "ClearCommError", LookAtPulled);
        const test::Intercept opening(kServer, "CreateFileA", OpenPulled);
        const test::Intercept applying(kServer, "SetCommState", ApplyToPulled);
        EXPECT_EQ(Call(link, &IController::SetCommProperties, box.Port(), 19200), 0);
        box.Verify();
    }
    box.Say("x");
    EXPECT_EQ(Call(link, &IController::ReceiveChar, 100), -1);
    EXPECT_EQ(Call(link, &IController::SendWaitReply, "ping", 100), "");
    EXPECT_NE(Call(link, &IController::State), 0) << "the box was not heard";
    box.Verify();

    test::WriteSettings(kSection, {{"UseCTSRTS", "False"}});
    openings.clear();
    box.ExpectStartUp();
    ExpectOnline(Connect());
    EXPECT_THAT(openings, ElementsAre("19200"));
}

const Pull kPulls[] = {
    {Pull::kAtWrite, 1, 0},        // the first greeting
    {Pull::kAtWrite, 1, 0, true},  // the same, and the adapter is back at once
    {Pull::kAfterWrite, 2, 2},     // its second line
    {Pull::kAfterWrite, 2, 2, true}, {Pull::kAtOpen, 2, 2},  // the open at the box's own rate
    {Pull::kAtWrite, 3, 2},                                  // the greeting there
    {Pull::kAfterWrite, 4, 4},                               // its second line
    {Pull::kAtWrite, 5, 4},                                  // the rate command
    {Pull::kAfterWrite, 5, 5},                               // its echo
    {Pull::kAtOpen, 3, 5},                                   // the open at the new rate
    {Pull::kAfterWrite, 6, 6},                               // the second attempt
    {Pull::kAtWrite, 7, 6},                                  // its second line
    {Pull::kAfterWrite, 8, 8},                               // the handshake command's echo
    {Pull::kAtOpen, 4, 8},                                   // the open with the handshake
    {Pull::kAtSettings, 4, 8},                               // the handshake's settings
    {Pull::kSettingsOnly, 1, 0},                             // the first open's settings
    {Pull::kSettingsOnly, 2, 2},                             // those at the box's own rate
    {Pull::kSettingsOnly, 4, 8},                             // the handshake's
    {Pull::kAtWrite, 9, 8},                                  // the first blank line
    {Pull::kAfterWrite, 10, 10},                             // the second blank line's echo
};

std::string NameOf(const testing::TestParamInfo<Pull>& info) {
    constexpr const char* kMoments[] = {"AtWrite", "AfterWrite", "AtOpen", "AtSettings",
                                        "SettingsOnly"};
    return kMoments[info.param.moment] + std::to_string(info.param.count) +
           (info.param.back ? "Back" : "");
}

INSTANTIATE_TEST_SUITE_P(EachStep, PulledInTheStartUpTest, testing::ValuesIn(kPulls), NameOf);

}  // namespace
