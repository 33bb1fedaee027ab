#include "idl/KorvexController.h"
#include "tests/support/fixture.h"
#include "tests/support/intercept.h"
#include "tests/support/scripted_device.h"

namespace {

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

    const test::Intercept reading{"KorvexController.dll", "GetCommState", GiveIdleSettings};
    const test::Intercept writing{"KorvexController.dll", "SetCommState", NoteOpening};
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
    return settings->fRtsControl != RTS_CONTROL_HANDSHAKE;
}

TEST_F(StartUpTest, APortThatRefusesTheHandshakeLeavesTheLinkOffline) {
    const test::Intercept seam("KorvexController.dll", "SetCommState", RefuseHandshake);
    test::WriteSettings(kSection, {{"UseCTSRTS", "True"}});
    box.Expect({{"z", "?CMD"}, {"z", "?CMD"}, {"SCTS", ""}});
    ExpectOffline(Connect());
}

TEST_F(StartUpTest, ALineThatGoesDuringTheStartUpIsNoSuccessAndIsOpenedAgainByTheNext) {
    test::WriteSettings(kSection, {{"Com", ""}});
    const auto link = Connect();
    {
        const test::Intercept seam("KorvexController.dll", "WriteFile",
                                   LoseTheLineAtTheSecondBlank);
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

}  // namespace
