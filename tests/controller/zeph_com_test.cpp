#include <cstring>

#include "idl/KorvexController.h"
#include "tests/support/fixture.h"
#include "tests/support/intercept.h"
#include "tests/support/scripted_device.h"

namespace {

using namespace std::string_literals;

constexpr char kServer[] = "KorvexController.dll";

class ZephComTest : public test::Fixture {
protected:
    bool Open() {
        Call(port, &IZephCom::put_Port, device.Port());
        return Call(port, &IZephCom::Open) == 1;
    }
    VARIANT_BOOL Send(const std::string& text, VARIANT_BOOL echo) {
        return Call(port, &IZephCom::Send, text, echo);
    }

    // What the port logs during an action; without a link, the log goes to standard output.
    static std::string LogOf(const std::function<void()>& action) {
        testing::internal::CaptureStdout();
        action();
        return testing::internal::GetCapturedStdout();
    }

    com::Ptr<IZephCom> port = com::Create<ZephCom, IZephCom>();
    test::ScriptedDevice device{sim::Cable::kSpectrograph};
};

TEST_F(ZephComTest, StartsClosedWithItsDefaults) {
    EXPECT_EQ(Call(port, &IZephCom::get_Port), "COM1");
    EXPECT_EQ(Call(port, &IZephCom::get_Baud), 9600);
    EXPECT_EQ(Call(port, &IZephCom::get_CTSRTS), 0);
    EXPECT_EQ(Send("lost", VARIANT_FALSE), 1);
    EXPECT_EQ(Send("lost", VARIANT_TRUE), 0);
    EXPECT_EQ(Call(port, &IZephCom::Read, 0), "");

    Call(port, &IZephCom::put_Port, "");
    EXPECT_THAT(
        LogOf([&] { EXPECT_EQ(Call(port, &IZephCom::Open), 0); }),
        testing::AllOf(HasSubstr("Error from CComm(ZephCom@57)"), HasSubstr("COM Port invalid: ")));
}

TEST_F(ZephComTest, SendsTextsAndBytesAsTheyAre) {
    ASSERT_TRUE(Open());
    device.ExpectBytes({{"raw", ""}, {"\0"s, ""}, {"\xF7", "\xF7"}, {"ask", "ask  12 \r\n="}});
    EXPECT_EQ(Send("raw", VARIANT_FALSE), 1);
    EXPECT_EQ(Call(port, &IZephCom::SendChar, '\0', VARIANT_FALSE), 1);
    EXPECT_EQ(Call(port, &IZephCom::SendChar, '\xF7', VARIANT_TRUE), 1);
    EXPECT_EQ(Call(port, &IZephCom::SendWaitReply, "ask", 0), "12");

    char byte = 0;
    port->ReadChar(1000, &byte);
    EXPECT_EQ(byte, '=') << "the line feed belongs to the line";
    byte = '#';
    port->ReadChar(50, &byte);
    EXPECT_EQ(byte, '#');

    Call(port, &IZephCom::Close);
    Send("lost", VARIANT_FALSE);
}

TEST_F(ZephComTest, AnEchoCountsWhenItIsTheBeginningOfTheCommand) {
    ASSERT_TRUE(Open());
    const std::pair<std::string, int> cases[] = {{"XS", 1}, {"", 0}, {"XSTB", 0}, {"\0STA"s, 0}};
    for (const auto& [echo, result] : cases) {
        device.ExpectBytes({{"XSTA", echo}});
        EXPECT_EQ(Send("XSTA", VARIANT_TRUE), result) << echo;
    }
    device.ExpectBytes({{"XSTA", "junk reply\r"}});
    EXPECT_EQ(Call(port, &IZephCom::SendWaitReply, "XSTA", 0), "");
    EXPECT_EQ(Call(port, &IZephCom::Read, 50), "");
}

std::vector<std::string> openedNames;

HANDLE WINAPI NoteName(LPCSTR name, DWORD, DWORD sharing, SECURITY_ATTRIBUTES*, DWORD, DWORD,
                       HANDLE) {
    EXPECT_EQ(sharing, 0u);
    openedNames.push_back(name);
    return INVALID_HANDLE_VALUE;
}

TEST_F(ZephComTest, OnlyComPortNamesGetTheDevicePrefix) {
    const test::Intercept seam(kServer, "CreateFileA", NoteName);
    for (const char* name : {"COM12", "com3", "COM", "COM3x", R"(\\.\COM4)"}) {
        Call(port, &IZephCom::put_Port, name);
        EXPECT_EQ(Call(port, &IZephCom::Open), 0);
    }
    EXPECT_THAT(openedNames,
                ElementsAre(R"(\\.\COM12)", R"(\\.\com3)", "COM", "COM3x", R"(\\.\COM4)"));
}

std::vector<DCB> appliedSettings;

BOOL WINAPI GiveForeignSettings(HANDLE, DCB* settings) {
    std::memset(settings, 0xFF, sizeof *settings);
    return TRUE;
}

BOOL WINAPI NoteSettings(HANDLE, DCB* settings) {
    appliedSettings.push_back(*settings);
    return TRUE;
}

TEST_F(ZephComTest, SetsUpTheLineAndPutsItsSettingsBack) {
    const test::Intercept reading(kServer, "GetCommState", GiveForeignSettings);
    const test::Intercept writing(kServer, "SetCommState", NoteSettings);
    Call(port, &IZephCom::put_Baud, 19200);
    Call(port, &IZephCom::put_CTSRTS, VARIANT_TRUE);
    EXPECT_EQ(Call(port, &IZephCom::get_CTSRTS), 1);
    ASSERT_TRUE(Open());
    port.Reset();

    ASSERT_EQ(appliedSettings.size(), 2u);
    const DCB& line = appliedSettings[0];
    EXPECT_EQ(std::tuple(line.BaudRate, line.ByteSize, line.Parity, line.StopBits),
              std::tuple(19200u, 8, NOPARITY, ONESTOPBIT));
    EXPECT_FALSE(line.fParity || line.fOutxCtsFlow || line.fOutxDsrFlow || line.fDsrSensitivity ||
                 line.fOutX || line.fInX);
    EXPECT_TRUE(line.fRtsControl == RTS_CONTROL_HANDSHAKE &&
                line.fDtrControl == DTR_CONTROL_ENABLE);
    EXPECT_EQ(line.XonLim, 0xFFFF);
    EXPECT_EQ(appliedSettings[1].BaudRate, 0xFFFFFFFF);
}

std::deque<DWORD> comingLineErrors;

BOOL WINAPI ReportLineErrors(HANDLE device, DWORD* conditions, COMSTAT* status) {
    const BOOL result = ClearCommError(device, conditions, status);
    if (!comingLineErrors.empty()) {
        *conditions = comingLineErrors.front();
        comingLineErrors.pop_front();
    }
    return result;
}

TEST_F(ZephComTest, LineErrorsAreLoggedAndFailTheTransfer) {
    const test::Intercept seam(kServer, "ClearCommError", ReportLineErrors);
    ASSERT_TRUE(Open());
    device.ExpectBytes({{"go", "abc\r"}});
    comingLineErrors = {CE_RXPARITY | CE_FRAME | CE_OVERRUN};
    EXPECT_THAT(LogOf([&] { EXPECT_EQ(Send("go", VARIANT_FALSE), 0); }),
                HasSubstr(": Frame errorCharacter buffer overrun.Parity error\n"));

    // Before a read nothing is taken; after one, the byte of that read is dropped.
    comingLineErrors = {CE_BREAK, 0, CE_RXOVER};
    EXPECT_EQ(Call(port, &IZephCom::Read, 0), "");
    EXPECT_EQ(Call(port, &IZephCom::Read, 0), "");
    EXPECT_EQ(Call(port, &IZephCom::Read, 0), "bc");
}

}  // namespace
