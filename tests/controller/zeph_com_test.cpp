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
    // What one read of a byte tells, and the result, which it leaves as it was without a byte:
    // the plain one of scripts, and the one that tells what it heard.
    std::pair<HRESULT, char> ReadChar(long timeout) {
        char byte = '#';
        const HRESULT outcome = port->ReadChar(timeout, &byte);
        return {outcome, byte};
    }
    std::pair<HRESULT, char> Hear(long timeout) {
        char byte = '#';
        const HRESULT heard = com::Query<IZephComLine>(port)->ReadHeard(timeout, &byte);
        return {heard, byte};
    }
    // The bytes that plain reads hand on until one leaves the result as it was twice in a row.
    std::string ReadChars(long timeout) {
        std::string bytes;
        for (int presets = 0; presets < 2;) {
            const auto [outcome, byte] = ReadChar(timeout);
            EXPECT_EQ(outcome, S_OK);
            presets = byte == '#' ? presets + 1 : 0;
            if (byte != '#') bytes += byte;
        }
        return bytes;
    }
    // The bytes that reads that tell what they heard give until one does not give a byte.
    std::pair<std::string, HRESULT> HearAll(long timeout) {
        std::string bytes;
        auto heard = Hear(timeout);
        for (; heard.first == S_OK; heard = Hear(timeout)) bytes += heard.second;
        EXPECT_EQ(heard.second, '#') << "a result written without a byte";
        return {bytes, heard.first};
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

// A plain read leaves the caller's value without a byte, whatever the reason, and succeeds; the
// other tells by its code what it heard. A port that is not open hears nothing; one whose device
// has gone cannot be read.
TEST_F(ZephComTest, EachReadOfAByteTellsWhatItShould) {
    const auto preset = std::pair(S_OK, '#');
    const auto silence = std::pair(S_FALSE, '#');
    const auto check = [&](const char* state, std::pair<HRESULT, char> heard) {
        EXPECT_EQ(ReadChar(50), preset) << state;
        EXPECT_EQ(Hear(50), heard) << state;
    };
    check("never opened", silence);
    ASSERT_TRUE(Open());
    check("open and silent", silence);
    Call(port, &IZephCom::Close);
    check("closed", silence);

    ASSERT_TRUE(Open());
    sim::Unplug(sim::Cable::kSpectrograph);
    check("gone", std::pair(ZEPHCOM_E_UNREADABLE, '#'));
    Call(port, &IZephCom::Close);
    check("closed after its device had gone", silence);
    for (const HRESULT code : {ZEPHCOM_E_LINEERROR, ZEPHCOM_E_UNREADABLE}) {
        EXPECT_THAT(com::Describe(code), testing::Not(HasSubstr("0x"))) << "a text of its own";
    }
}

// The driver reports a line error with the byte that follows the damage, at a look before the
// read, which leaves that byte queued, or at the one after it, which the read's byte came with.
// A plain read hands on every byte all the same, as scripts expect of it.
TEST_F(ZephComTest, ReadCharHandsOnAllThatCameAlsoWithALineError) {
    ASSERT_TRUE(Open());
    for (const auto moment : {test::LineNoise::kBeforeTheByte, test::LineNoise::kWithTheByte}) {
        for (const size_t at : {0U, 1U, 3U}) {
            SCOPED_TRACE(text::Format(
                "%s, at %zu", moment == test::LineNoise::kWithTheByte ? "with" : "before", at));
            device.ExpectBytes({{"go", "abcd"}});
            const test::LineNoise noise("go", at, moment);
            EXPECT_EQ(Send("go", VARIANT_FALSE), 1);
            Sleep(200);  // the whole answer waits in the driver
            EXPECT_EQ(ReadChars(200), "abcd");
            EXPECT_TRUE(noise.HasStruck());
        }
    }
}

// Through the other read nothing that had come by then is handed on, at any byte of an answer;
// what comes later is.
TEST_F(ZephComTest, ReadHeardHandsOnNothingThatCameWithALineError) {
    ASSERT_TRUE(Open());
    for (const auto moment : {test::LineNoise::kBeforeTheByte, test::LineNoise::kWithTheByte}) {
        for (const size_t at : {0U, 1U, 2U}) {
            SCOPED_TRACE(text::Format(
                "%s, at %zu", moment == test::LineNoise::kWithTheByte ? "with" : "before", at));
            device.ExpectBytes({{"go", "abcd"}, {"on", "ef"}});
            const test::LineNoise noise("go", at, moment);
            EXPECT_EQ(Send("go", VARIANT_FALSE), 1);
            Sleep(200);  // the whole answer waits in the driver
            const auto [before, ended] = HearAll(1000);
            EXPECT_EQ(ended, ZEPHCOM_E_LINEERROR);
            EXPECT_TRUE(noise.HasStruck());
            // A look that ends a read finds the error before the next byte as well.
            const bool early = moment == test::LineNoise::kBeforeTheByte && at > 0;
            EXPECT_EQ(before, std::string("abcd").substr(0, early ? at - 1 : at));

            EXPECT_EQ(Send("on", VARIANT_FALSE), 1);
            EXPECT_EQ(HearAll(200), std::pair("ef"s, S_FALSE))
                << "what came with the damage was handed on";
        }
    }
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

// A line error that another member's look found, which cleared the driver's report and may have
// left the flagged byte queued, is told by the next read that tells what it heard, with nothing
// that had come by then; the member itself handed on what came before the damage.
TEST_F(ZephComTest, ReadHeardTellsOfALineErrorThatAnotherMembersLookFound) {
    ASSERT_TRUE(Open());
    // Each has "abc" come after its command, with 'b' flagged by the member's own look.
    const auto readLine = [&](test::LineNoise::Moment moment) {
        return [this, moment] {
            device.ExpectBytes({{"go", "abc"}});
            const test::LineNoise noise("go", 1, moment);
            Send("go", VARIANT_FALSE);
            Sleep(200);  // the whole answer waits in the driver
            const std::string line = Call(port, &IZephCom::Read, 500);
            EXPECT_TRUE(noise.HasStruck());
            return line;
        };
    };
    const auto sendWaitReply = [this] {
        device.ExpectBytes({{"g", "gabc"}});
        const test::LineNoise noise("g", 2, test::LineNoise::kBeforeTheByte);
        const std::string reply = Call(port, &IZephCom::SendWaitReply, "g", 500);
        EXPECT_TRUE(noise.HasStruck());
        return reply;
    };
    const auto send = [this] {
        device.ExpectBytes({{"go", "abc"}});
        const test::Intercept seam(kServer, "ClearCommError", ReportLineErrors);
        comingLineErrors = {CE_FRAME};  // at the write's own look
        const VARIANT_BOOL sent = Send("go", VARIANT_FALSE);
        device.AwaitExpected();
        Sleep(200);
        return std::to_string(sent);
    };
    const struct {
        const char* name;
        std::function<std::string()> member;
        std::string gives;
    } cases[] = {
        {"a line read, the look before the byte", readLine(test::LineNoise::kBeforeTheByte), "a"},
        {"a line read, the look after it", readLine(test::LineNoise::kWithTheByte), "a"},
        {"the reply after an echo", sendWaitReply, "a"},
        {"a write", send, "0"},
    };
    for (const auto& [name, member, gives] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(member(), gives);
        EXPECT_EQ(Hear(200), std::pair(ZEPHCOM_E_LINEERROR, '#'));
        EXPECT_EQ(HearAll(200), std::pair(""s, S_FALSE)) << "what came with the damage";
        device.ExpectBytes({{"on", "ef"}});
        EXPECT_EQ(Send("on", VARIANT_FALSE), 1);
        EXPECT_EQ(HearAll(200), std::pair("ef"s, S_FALSE)) << "told more than once";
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

// A plain port takes an echo as it came, also when the line reported an error with it: its
// callers have no other reading of it, and the reply after it is read all the same. Only the
// controller's link, whose every byte counts, takes such an echo for none.
TEST_F(ZephComTest, AnEchoWithALineErrorIsTakenAsItCame) {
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
            EXPECT_EQ(echoed(), whole) << (damaged ? "damaged" : "whole");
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

// A line longer than a line is kept comes in pieces, each as long as a line is kept.
TEST_F(ZephComTest, HandsOnALongLineInPieces) {
    ASSERT_TRUE(Open());
    device.Say(std::string(1023, 'x') + std::string(1100, 'y') + '\r');
    EXPECT_EQ(Call(port, &IZephCom::Read, 1000), std::string(1023, 'x'));
    EXPECT_EQ(Call(port, &IZephCom::Read, 1000), std::string(1023, 'y'));
    EXPECT_EQ(Call(port, &IZephCom::Read, 1000), std::string(77, 'y'));
}

}  // namespace
