#include <cstring>

#include "idl/KorvexController.h"
#include "tests/support/fixture.h"
#include "tests/support/intercept.h"
#include "tests/support/line_noise.h"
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
    EXPECT_EQ(port->ReadChar(1000, &byte), S_OK);
    EXPECT_EQ(byte, '=') << "the line feed belongs to the line";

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

// Each read of a byte tells by its code what it heard; only a byte that came whole is written.
TEST_F(ZephComTest, ReadCharTellsWhatItHeard) {
    const auto read = [&](long timeout) {
        char byte = '#';
        const HRESULT heard = port->ReadChar(timeout, &byte);
        return std::pair(heard, byte);
    };
    const auto lineError = std::pair(ZEPHCOM_E_LINEERROR, '#');
    const auto unreadable = std::pair(ZEPHCOM_E_UNREADABLE, '#');
    EXPECT_EQ(read(50), unreadable) << "closed";
    ASSERT_TRUE(Open());
    EXPECT_EQ(read(50), std::pair(S_FALSE, '#'));

    // The driver reports the error with the byte that follows the damage: a look before the read
    // leaves that byte for the next read, a look after it drops the byte with the read.
    const struct {
        test::LineNoise::Moment moment;
        std::string after;
    } cases[] = {{test::LineNoise::kBeforeTheByte, "ab"}, {test::LineNoise::kWithTheByte, "b"}};
    for (const auto& [moment, after] : cases) {
        SCOPED_TRACE(after);
        device.ExpectBytes({{"go", "ab"}});
        const test::LineNoise noise("go", 0, moment);
        EXPECT_EQ(Send("go", VARIANT_FALSE), 1);
        EXPECT_EQ(read(1000), lineError);
        EXPECT_TRUE(noise.HasStruck());
        std::string rest;
        for (auto heard = read(200); heard.first == S_OK; heard = read(200)) rest += heard.second;
        EXPECT_EQ(rest, after);
    }

    sim::Unplug(sim::Cable::kSpectrograph);
    EXPECT_EQ(read(50), unreadable) << "gone";
    for (const HRESULT code : {ZEPHCOM_E_LINEERROR, ZEPHCOM_E_UNREADABLE}) {
        EXPECT_THAT(com::Describe(code), testing::Not(HasSubstr("0x"))) << "a text of its own";
    }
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

// The driver reports damage with the byte that follows it, so an echo that came with a line error
// may hold a byte where another was lost: it is no echo, however well it matches.
TEST_F(ZephComTest, AnEchoWithALineErrorIsNone) {
    const test::Intercept seam(kServer, "ClearCommError", ReportLineErrors);
    ASSERT_TRUE(Open());
    const struct {
        const char* name;
        std::string request;
        std::string response;
        std::function<std::string()> echoed;
        std::string whole;
    } cases[] = {
        {"Send", "XNXT\r", "XNXT\r", [&] { return std::to_string(Send("XNXT\r", VARIANT_TRUE)); },
         "1"},
        {"SendChar", "A", "A",
         [&] { return std::to_string(Call(port, &IZephCom::SendChar, 'A', VARIANT_TRUE)); }, "1"},
        {"SendWaitReply", "o\r", "o\r12\r",
         [&] { return Call(port, &IZephCom::SendWaitReply, "o\r", 1000); }, "12"},
    };
    for (const auto& [name, request, response, echoed, whole] : cases) {
        SCOPED_TRACE(name);
        for (const bool damaged : {false, true}) {
            device.ExpectBytes({{request, response}});
            // The look after the write, the one before the read and the one after it.
            if (damaged) comingLineErrors = {0, 0, CE_FRAME};
            EXPECT_EQ(echoed(), damaged ? (whole == "1" ? "0" : "") : whole);
            device.AwaitExpected();
            Call(port, &IZephCom::Read, 100);  // what the reply left
        }
    }
}

// A line is handed on as it came, a NUL and what follows it included.
TEST_F(ZephComTest, HandsOnAllOfALine) {
    ASSERT_TRUE(Open());
    const std::string line = "Port=2D\0B5"s;
    device.ExpectBytes({{"XOPR", "XOPR" + line + '\r'}});
    EXPECT_EQ(Call(port, &IZephCom::SendWaitReply, "XOPR", 1000), line);
    device.Say(line + '\r');
    EXPECT_EQ(Call(port, &IZephCom::Read, 1000), line);
}

}  // namespace
