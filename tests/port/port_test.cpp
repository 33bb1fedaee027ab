#include <chrono>

#include "idl/KorvexPort.h"
#include "port/port_word.h"
#include "tests/support/broken_class.h"
#include "tests/support/link_fixture.h"

namespace {

com::Ptr<IZephPort> MakePort() {
    return com::Create<ZephPort, IZephPort>();
}

TEST(PortWordTest, IsTheHexadecimalNumberBehindTheFirstEqualsSign) {
    const std::pair<const char*, std::optional<PortWord>> cases[] = {
        {"Port=00a5", 0xA5},
        {"= \t+0X1F ", 0x1F},
        {"a=12=34", 0x12},
        {"Port=-0", 0},
        {"Port=0", 0},
        {"Port=none", std::nullopt},
        {"Port=", std::nullopt},
        {"Port=0x", std::nullopt},
        {"Port=80000001", 0x80000001},
        {"Port=00FFFFFFFF", 0xFFFFFFFF},
        {"Port=100000000", std::nullopt},
        {"Port=-1", std::nullopt},
        {"Port=0012 (lines 0-31)", 0x12},
        {"Port=0012 out=1", 0x12},
        {"Port=1Fh", std::nullopt},
        {"Port=00 12", std::nullopt},
        {"Port=0012 FF", std::nullopt},
        {"Port=0012 .5", std::nullopt},
        {"OK", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [reply, word] : cases) EXPECT_EQ(ParsePortWord(reply), word) << reply;
}

// Read up to the damage, a word with a stray byte before, inside or right after its digits would
// be written back with lines switched that nobody asked for. Behind a blank, a printable byte is
// the box's own text; one that no text holds is not.
TEST(PortWordTest, IsNoneWhenAStrayByteStandsBeforeInsideOrAfterTheDigits) {
    for (const char stray : {'\0', '\x01', 'q', '#', '\xff'}) {
        for (const std::string word : {"0012", "0x0012", " +0012 "}) {
            for (size_t at = 0; at <= word.size(); ++at) {
                std::string damaged = word;
                damaged.insert(at, 1, stray);
                const bool text =
                    word.ends_with(' ') && at == word.size() && stray >= ' ' && stray <= '~';
                EXPECT_EQ(ParsePortWord("Port=" + damaged),
                          text ? std::optional<PortWord>(0x12) : std::nullopt)
                    << testing::PrintToString(damaged);
            }
        }
    }
}

using PortTest = test::LinkFixture;

TEST_F(PortTest, SwitchesOneBitAndKeepsTheOthers) {
    const auto port = MakePort();
    box.Expect({{"XOPR", "Port=0012"}, {"SPRT 0013", "OK"}});
    Call(port, &IZephPort::SetIndivBit, 0, -1);
    box.Expect({{"XOPR", "Port=1a0ff"}, {"SPRT 1A0F7", "OK"}});
    Call(port, &IZephPort::put_Bit, 3, 0);

    box.Expect({{"XOPR", "Port=0000"}, {"SPRT 80000000", "OK"}});
    Call(port, &IZephPort::put_Bit, 31, 1);
    box.Expect({{"XOPR", "Port=80000000"}, {"XOPR", "Port=80000000"}});
    EXPECT_EQ(Call(port, &IZephPort::get_Bit, 31), 1);
    EXPECT_EQ(Call(port, &IZephPort::get_Bit, 30), 0);
    box.Expect({{"XOPR", "Port=FFFFFFFF"}, {"SPRT FFFFFFFE", "OK"}});
    Call(port, &IZephPort::put_Bit, 0, 0);

    for (const int bit : {-1, 32, INT_MIN, INT_MAX}) {
        Call(port, &IZephPort::put_Bit, bit, 1);
        EXPECT_EQ(Call(port, &IZephPort::get_Bit, bit), 0);
    }
}

TEST_F(PortTest, DispatchesOnlyCompleteCommandsAndReportsTheOutcome) {
    const auto port = MakePort();
    EXPECT_EQ(Call(port, &IZephPort::Test, " set 10 "), 1);
    box.Expect({{"XOPR", "Port=0001"}, {"SPRT 0401", "OK"}});
    EXPECT_EQ(Call(port, &IZephPort::Dispatch, " set 10 "), 1);
    box.Expect({{"XOPR", "Port=0401"}, {"SPRT 0400", "OK"}});
    EXPECT_EQ(Call(port, &IZephPort::Dispatch, "CLEAR 0"), 1);

    box.Expect({{"XOPR", "Port=0000"}, {"SPRT 0008", "OK"}});
    EXPECT_EQ(Call(port, &IZephPort::Dispatch, "Set +3"), 1);
    box.Expect({{"XOPR", "Port=0008"}, {"SPRT 0000", "OK"}});
    EXPECT_EQ(Call(port, &IZephPort::Dispatch, "Clear \"3\""), 1);
    box.Expect({{"XOPR", "Port=0000"}, {"SPRT 0020", "OK"}});
    EXPECT_EQ(Call(port, &IZephPort::Dispatch, "Set 5th"), 1);

    // Each of these would otherwise switch output 0.
    for (const char* line : {"Set", " Clear \t", "Set abc", "Clear x1", "Set +", "Set -x",
                             "Set \"\"", "Toggle 3", ""}) {
        EXPECT_EQ(Call(port, &IZephPort::Test, line), 0) << line;
        EXPECT_EQ(Call(port, &IZephPort::Dispatch, line), 0) << line;
    }
    EXPECT_EQ(Call(port, &IZephPort::Test, "Clear -1"), 1);
    EXPECT_EQ(Call(port, &IZephPort::Dispatch, "Clear -1"), 0);
    EXPECT_EQ(Call(port, &IZephPort::Dispatch, "Set 32"), 0);
    box.Verify();

    for (const char* refusal : {"ok", "NOT OK", ""}) {
        box.Expect({{"XOPR", "Port=0000"}, {"SPRT 0002", refusal}});
        EXPECT_EQ(Call(port, &IZephPort::Dispatch, "Set 1"), 0) << refusal;
    }
    for (const char* unreadable : {"?CMD", "", "Port="}) {
        box.Expect({{"XOPR", unreadable}, {"XOPR", unreadable}});
        EXPECT_EQ(Call(port, &IZephPort::Dispatch, "Set 1"), 0) << unreadable;
        EXPECT_EQ(Call(port, &IZephPort::Dispatch, "Clear 1"), 0) << unreadable;
    }
}

// The box pauses inside its reply and finishes it late: the word so far would have output 4
// switched off, or output 0 on. Nothing is written until a whole word has been read.
struct CutReply {
    std::string cut;
    std::chrono::milliseconds restLateBy;
};

class CutReplyTest : public PortTest, public testing::WithParamInterface<CutReply> {};

// A cut word switches nothing, and its rest, however late it comes within its exchange's window,
// is no part of the next exchange's word: that one reads its own and switches on it.
TEST_P(CutReplyTest, SwitchesNothingAndLeavesNoRestForTheNextWord) {
    const auto port = MakePort();
    const std::string word = "Port=0010";
    const CutReply& reply = GetParam();
    box.AnswerInOrder();
    const std::string rest = word.substr(reply.cut.size()) + '\r';
    box.ExpectBytes({{"XOPR\r", "XOPR\r" + reply.cut, rest, reply.restLateBy}});
    EXPECT_EQ(Call(port, &IZephPort::Dispatch, "Set 3"), 0);
    box.Expect({{"XOPR", "Port=0020"}, {"SPRT 0028", "OK"}});
    EXPECT_EQ(Call(port, &IZephPort::Dispatch, "Set 3"), 1);
}

INSTANTIATE_TEST_SUITE_P(Each, CutReplyTest,
                         testing::Values(CutReply{"Port=00", std::chrono::milliseconds(1500)},
                                         CutReply{"Port=0", std::chrono::milliseconds(4000)},
                                         CutReply{"Port=001", std::chrono::milliseconds(8000)},
                                         CutReply{"Port=001", std::chrono::milliseconds(1500)}));

// A damaged word switches nothing, and a bit read from it counts as set, as for no word at all.
TEST_F(PortTest, ADamagedWordSwitchesNothing) {
    const auto port = MakePort();
    for (const std::string reply : {"Port=q0010",
                                    "Port=\x01"
                                    "0010",
                                    "Port=00#10",
                                    "Port=00\xff"
                                    "10",
                                    "Port=0010q", "Port=0010\x01", "Port=0x0q10", "Port=00 10",
                                    "Port=+-0010", "Port0010", "Port= "}) {
        SCOPED_TRACE(testing::PrintToString(reply));
        box.Expect({{"XOPR", reply}, {"XOPR", reply}, {"XOPR", reply}});
        EXPECT_EQ(Call(port, &IZephPort::Dispatch, "Set 3"), 0);
        EXPECT_EQ(Call(port, &IZephPort::Dispatch, "Clear 4"), 0);
        EXPECT_EQ(Call(port, &IZephPort::get_Bit, 3), 1);
        box.Verify();
    }
}

TEST_F(PortTest, AppliesInversionAndStartUpStatesOnceAndUpToTheFirstUnnamedBit) {
    test::WriteSettings("OutPort", {{"PortBit0Name", "untouched"},
                                    {"PortBit0ON", "True"},
                                    {"PortBit1Name", "starts off"},
                                    {"PortBit1Ini", "True"},
                                    {"PortBit2Name", "starts on"},
                                    {"PortBit2Ini", "True"},
                                    {"PortBit2ON", "True"},
                                    {"PortBit3Name", "inverted, starts on"},
                                    {"PortBit3Invert", "True"},
                                    {"PortBit3Ini", "True"},
                                    {"PortBit3ON", "True"},
                                    {"PortBit5Name", "behind the gap"},
                                    {"PortBit5Invert", "True"},
                                    {"PortBit5Ini", "True"}});
    box.Expect({{"XOPR", "Port=000A"}, {"SPRT 0008", "ERR"}});
    box.Expect({{"XOPR", "Port=000A"}, {"SPRT 000E", "OK"}});
    box.Expect({{"XOPR", "Port=000E"}, {"SPRT 0006", "OK"}});
    MakePort();
    box.Verify();

    const auto port = MakePort();
    box.Expect({{"XOPR", "Port=0006"}, {"XOPR", "Port=0006"}});
    EXPECT_EQ(Call(port, &IZephPort::get_Bit, 3), 1);
    EXPECT_EQ(Call(port, &IZephPort::get_Bit, 5), 0);
    box.Expect({{"XOPR", "Port=0006"}, {"SPRT 000E", "OK"}});
    Call(port, &IZephPort::put_Bit, 3, 0);
}

TEST_F(PortTest, StartsNoMoreThanThirtyTwoBits) {
    for (int bit = 0; bit < 40; ++bit) {
        const std::string key = "PortBit" + std::to_string(bit);
        test::WriteSettings("OutPort", {{key + "Name", "x"},
                                        {key + "Invert", "True"},
                                        {key + "Ini", bit >= 31 ? "True" : "False"}});
    }
    box.Expect({{"XOPR", "Port=0000"}, {"SPRT 80000000", "OK"}});
    MakePort();
}

TEST_F(PortTest, FindsShutterAndLampAtTheirBitsAndTellsTheStateReadBack) {
    test::WriteSettings("OutPort", {{"Shutter", "4"}, {"HGLamp", "8"}});
    const auto port = MakePort();
    box.Expect({{"XOPR", "Port=0000"}, {"SPRT 0010", "OK"}, {"XOPR", "Port=0010"}});
    Call(port, &IZephPort::put_Shutter, 2);
    EXPECT_EQ(Call(port, &IZephPort::get_Shutter), 1);
    box.Expect({{"XOPR", "Port=0110"}, {"SPRT 0010", "OK"}, {"XOPR", "Port=0010"}});
    Call(port, &IZephPort::put_HGLamp, 0);
    EXPECT_EQ(Call(port, &IZephPort::get_HGLamp), 0);

    const auto shutter = &IZephPort::ShutterOnOff;
    const auto lamp = &IZephPort::HGLampOnOff;
    const struct {
        decltype(shutter) toggle;
        std::string before, written, after;
        test::Box message;
    } cases[] = {
        {shutter, "0000", "0010", "0010", {"The shutter is now closed.", "Shutter Control"}},
        {shutter, "0010", "0000", "0000", {"The shutter is now open.", "Shutter Control"}},
        {lamp, "0000", "0100", "0100", {"The HG lamp is now on.", "HG Control"}},
        {lamp, "0000", "0100", "0000", {"The HG lamp is now off.", "HG Control"}},
    };
    for (const auto& [toggle, before, written, after, message] : cases) {
        box.Expect({{"XOPR", "Port=" + before},
                    {"XOPR", "Port=" + before},
                    {"SPRT " + written, written == after ? "OK" : "ERR"},
                    {"XOPR", "Port=" + after}});
        user.Expect(message);
        Call(port, toggle);
    }
}

TEST_F(PortTest, ARefusedShowStillLetsTheLastObjectBringTheStartUpStatesBack) {
    auto connected = MakePort();
    {
        const test::BrokenClass noLink(__uuidof(Controller));
        const auto unconnected = MakePort();
        EXPECT_EQ(unconnected->ShowPortControl(), E_POINTER);
        EXPECT_FALSE(test::Window("Port Control").Exists());
        connected.Reset();
    }
    test::WriteSettings(
        "OutPort", {{"PortBit0Name", "pump"}, {"PortBit0Ini", "True"}, {"PortBit0ON", "True"}});
    box.Expect({{"XOPR", "Port=0000"}, {"SPRT 0001", "OK"}});
    MakePort();
}

using UnconnectedPortTest = test::Fixture;

TEST_F(UnconnectedPortTest, RaisesWithoutALinkAndReadsEveryLineAsSetWhileOffline) {
    test::WriteSettings("OutPort", {{"PortBit0Name", "inverted"}, {"PortBit0Invert", "True"}});
    {
        const test::BrokenClass noLink(__uuidof(Controller));
        const auto port = MakePort();
        EXPECT_EQ(Call(port, &IZephPort::Init), 1);
        EXPECT_EQ(test::FailureOf([&] { Call(port, &IZephPort::get_Shutter); }), E_POINTER);
        EXPECT_EQ(port->put_Bit(0, 1), E_POINTER);
        EXPECT_EQ(port->ShowPortControl(), E_POINTER);
    }
    const auto port = MakePort();
    EXPECT_EQ(Call(port, &IZephPort::get_Bit, 0), 0);
    EXPECT_EQ(Call(port, &IZephPort::get_Bit, 1), 1);
    EXPECT_EQ(Call(port, &IZephPort::Dispatch, "Set 1"), 0);
}

}  // namespace
