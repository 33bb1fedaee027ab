// What an exchange that went wrong still owes is waited for until it has come, and no longer; a box
// that is not answering costs each exchange its own time-out. What the box says once the link has
// stopped waiting reaches the caller's next read, while what comes in a window still waited out is
// dropped: so the box's remark, a few seconds after the fault, shows which of the two the link did.
#include "tests/controller/controller_fixture.h"

namespace {

using namespace std::literals;
using std::chrono::milliseconds;
using test::ControllerTest;
using test::Remarks;

constexpr char kRemark[] = "Hello\r";
constexpr milliseconds kRemarkAfter = 5s;
constexpr long kLongEnoughForTheRemark = 7000;

struct Fault {
    const char* name;
    test::Exchange exchange;
    bool multiline;
    bool ended;  // all that the exchange owed has come, or its end can be told
};

class OwedAnswerTest : public test::ControllerTable<Fault> {
protected:
    std::string Hear() { return Call(link, &IController::Receive, kLongEnoughForTheRemark); }
};

TEST_P(OwedAnswerTest, IsWaitedForUntilItHasCome) {
    const Fault& fault = GetParam();
    box.ExpectBytes({fault.exchange});
    const Remarks remark(box, {{kRemarkAfter, kRemark}});
    const std::string command = fault.exchange.request.substr(0, 4);
    EXPECT_EQ(fault.multiline ? AskLines(command) : Ask(command), "");
    box.ExpectBytes({{"XOPR\r", "XOPR\rPort=0002\r"}});
    EXPECT_EQ(Ask("XOPR"), "Port=0002");
    EXPECT_EQ(Hear(), fault.ended ? "Hello" : "");
}

const Fault kFaults[] = {
    {"SilentReplyThatCameLate", {"XOPR\r", "XOPR\r", "Port=0001\r", 1100ms}, false, true},
    {"SilentEchoThatCameLate", {"XOPR\r", "", "XOPR\rPort=0001\r", 1100ms}, false, true},
    {"SilentEchoThatCameLateAfterANul", {"XOPR\r", "", "\0XOPR\rPort=\0\r"s, 1100ms}, false, true},
    {"CutReplyWhoseRestCame", {"XOPR\r", "XOPR\rPort=00", "01\r", 1500ms}, false, true},
    {"CutEchoWhoseRestCame", {"XOPR\r", "XO", "PR\rPort=0001\r", 1500ms}, false, true},
    {"WrongEchoWithItsReply", {"XOPR\r", "XOPX\rPort=0001\r"}, false, true},
    {"WrongEchoWithItsReplyLate", {"XOPR\r", "XOPX\r", "Port=0001\r", 1500ms}, false, true},
    {"AnswerThatCameLate", {"XSTA\r", "XSTA\r", "STATE\rRUN\rOK\r", 1100ms}, true, true},
    {"AnswerWithACutLineWhoseRestCame",
     {"XSTA\r", "XSTA\rSTATE\rRU", "N\rOK\r", 1500ms},
     true,
     true},
    {"AnswerWithACutOk", {"XSTA\r", "XSTA\rSTATE\rO", "K\r", 1500ms}, true, true},
    // Nothing, or not all, came: the window is waited out.
    {"SilentReply", {"XOPR\r", "XOPR\r"}, false, false},
    {"CutReplyWithoutItsRest", {"XOPR\r", "XOPR\rPort=00"}, false, false},
    {"LateReplyWithoutItsEnd", {"XOPR\r", "XOPR\r", "Port=0001", 1100ms}, false, false},
    {"WrongEchoWithoutItsReply", {"XOPR\r", "XOPX\r"}, false, false},
    // No "OK" tells the end of this one.
    {"LateAnswerWithoutOk", {"XSTA\r", "XSTA\r", "STATE\rRUN\r", 1100ms}, true, false},
};

INSTANTIATE_TEST_SUITE_P(Each, OwedAnswerTest, testing::ValuesIn(kFaults), test::NameOf<Fault>);

// A halt that nobody waits for goes out at once; its answer joins the one that is still owed.
TEST_F(ControllerTest, AnAbortGoesOutWhileAnAnswerIsOwed) {
    box.ExpectBytes({{"XOPR\r", "", "XOPR\rPort=0001\r", 2s}, {"halt\r", "halt\rOK\r"}});
    const Remarks remark(box, {{kRemarkAfter, kRemark}});
    EXPECT_EQ(Ask("XOPR"), "");
    Call(link, &IController::AbortScan);
    box.ExpectBytes({{"XOPR\r", "XOPR\rPort=0002\r"}});
    EXPECT_EQ(Ask("XOPR"), "Port=0002");
    EXPECT_EQ(Call(link, &IController::Receive, kLongEnoughForTheRemark), "Hello");
}

// What comes while the caller clears the line counts toward what is owed: an answer that came
// whole in that second, an earlier exchange's or a halt's, leaves nothing to wait for.
TEST_F(ControllerTest, WhatComesWhileTheLineIsClearedCountsTowardWhatIsOwed) {
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"a reply that came late",
         [&] {
             box.ExpectBytes({{"XOPR\r", "XOPR\r", "Port=0001\r", 1200ms}});
             EXPECT_EQ(Ask("XOPR"), "");
         }},
        {"a halt",
         [&] {
             box.ExpectBytes({{"halt\r", "", "halt\rOK\r", 300ms}});
             Call(link, &IController::AbortScan);
         }},
    };
    for (const auto& [name, fault] : ways) {
        SCOPED_TRACE(name);
        fault();
        Call(link, &IController::Clear);
        const Remarks remark(box, {{3s, kRemark}});
        box.ExpectBytes({{"XOPR\r", "XOPR\rPort=0002\r"}});
        EXPECT_EQ(Ask("XOPR"), "Port=0002");
        EXPECT_EQ(Call(link, &IController::Receive, kLongEnoughForTheRemark), "Hello");
    }
}

// Once a whole window has passed without a byte, the box is not answering: each exchange costs its
// own time-out, and a poll is silence at once. The first answer that comes then may be late for
// one of those exchanges, so it is taken for none, and the line is brought in step once.
TEST_F(ControllerTest, ABoxThatIsNotAnsweringCostsEachExchangeItsOwnTime) {
    box.ExpectBytes({{"XOPR\r", ""}, {"XOPR\r", ""}});
    EXPECT_EQ(Ask("XOPR"), "");
    EXPECT_EQ(Ask("XOPR"), "");
    const Remarks remark(box, {{4s, kRemark}});
    box.ExpectBytes({{"XOPR\r", ""}, {"XSTX\r", ""}});
    EXPECT_EQ(Ask("XOPR"), "");
    EXPECT_EQ(Call(link, &IController::IsScanReady), 1);
    EXPECT_EQ(Call(link, &IController::Receive, kLongEnoughForTheRemark), "Hello");

    box.ExpectBytes({{"XOPR\r", "XOPR\rPort=0003\r"}});
    EXPECT_EQ(Ask("XOPR"), "");
    EXPECT_EQ(State(), 1);
    ExpectWorkingLink();
}

// The box answers the last of its unanswered exchanges late, while the next one waits for its
// echo: neither takes it.
TEST_F(ControllerTest, TheFirstAnswerOfABoxThatWasNotAnsweringIsNoneOfTheirs) {
    box.AnswerInOrder();
    box.ExpectBytes({{"XOPR\r", ""}, {"XOPR\r", ""}, {"XOPR\r", "", "XOPR\rPort=0003\r", 1500ms}});
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(Ask("XOPR"), "") << n;
    box.ExpectBytes({{"XOPR\r", "XOPR\rPort=0004\r"}});
    EXPECT_EQ(Ask("XOPR"), "");
    EXPECT_EQ(State(), 1);
    ExpectWorkingLink();
}

struct Blanks {
    const char* name;
    const char* now;   // what the box sends at once
    const char* each;  // then every 200 ms for 3 s
    const char* then;  // and then this
};

class BlanksTest : public test::ControllerTable<Blanks> {};

// White space that keeps coming does not hold a line read past its time-out: the reply that
// follows it came too late and is none.
TEST_P(BlanksTest, HoldNoLineReadPastItsTimeOut) {
    const Blanks& blanks = GetParam();
    box.ExpectBytes({{"XOPR\r", blanks.now}});
    std::vector<Remarks::Remark> said(15, {200ms, blanks.each});
    said.push_back({200ms, blanks.then});
    {
        const Remarks remarks(box, said);
        EXPECT_EQ(Ask("XOPR"), "");
        EXPECT_EQ(State(), 1);
    }
    ExpectWorkingLink();
}

const Blanks kBlanks[] = {
    {"BeforeTheEcho", "", "\n", "XOPR\rPort=0001\r"},
    {"BeforeTheReply", "XOPR\r", "\n", "Port=0001\r"},
    {"SpacesBeforeTheReply", "XOPR\r", " ", "Port=0001\r"},
    {"InsideTheReply", "XOPR\rPort=", " ", "0001\r"},
};

INSTANTIATE_TEST_SUITE_P(Each, BlanksTest, testing::ValuesIn(kBlanks), test::NameOf<Blanks>);

}  // namespace
