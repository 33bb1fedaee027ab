// Whether the box was heard. A caller that gets 0 from IsScanReady reads State to tell a box that
// said its scan runs from one that could not be heard, so State is 0 only after a whole reply.
#include <thread>

#include "tests/controller/controller_fixture.h"
#include "tests/support/intercept.h"
#include "tests/support/line_noise.h"

namespace {

using namespace std::chrono_literals;
using test::LineNoise;

constexpr char kServer[] = "KorvexController.dll";

BOOL WINAPI FailWrite(HANDLE, const void*, DWORD, DWORD*, OVERLAPPED*) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
}

struct Poll {
    enum Way {
        kScripted,        // only the bytes below
        kLineError,       // inside the reply
        kWriteFault,      // the poll does not go out
        kChatter,         // the line does not fall quiet before the poll
        kGoneInTheReply,  // the adapter is pulled while the reply comes
        kGoneBefore,      // it is pulled before the poll, which is then asked again
    };
    const char* name;
    std::string bytes;  // what the box sends back to the poll
    long ready;
    long state;
    Way way = kScripted;
    std::string late = {};  // follows the bytes after a pause
    std::chrono::milliseconds lateBy{};
};

class HeardTest : public test::ControllerTable<Poll> {
protected:
    long IsScanReady() { return Call(link, &IController::IsScanReady); }

    long PollAsGiven() {
        const Poll& poll = GetParam();
        switch (poll.way) {
            case Poll::kLineError: {
                const LineNoise noise("XSTX\r", 9, LineNoise::kWithTheByte);
                const long ready = IsScanReady();
                EXPECT_TRUE(noise.HasStruck());
                return ready;
            }
            case Poll::kWriteFault: {
                const test::Intercept seam(kServer, "WriteFile", FailWrite);
                return IsScanReady();
            }
            case Poll::kChatter:
                return PollThroughChatter();
            case Poll::kGoneInTheReply: {
                std::thread unplugging([&] {
                    box.AwaitExpected();
                    Sleep(200);  // so that the port waits for the rest
                    sim::Unplug(sim::Cable::kController);
                });
                const long ready = IsScanReady();
                unplugging.join();
                return ready;
            }
            case Poll::kGoneBefore:
                sim::Unplug(sim::Cable::kController);
                EXPECT_EQ(IsScanReady(), 0);
                EXPECT_EQ(State(), 2);
                return IsScanReady();  // with the port let go
            default:
                return IsScanReady();
        }
    }

    // A byte every 20 ms, for longer than the link waits for quiet.
    long PollThroughChatter() {
        std::atomic<bool> polled = false;
        std::thread chatter([&] {
            for (int n = 0; n < 200 && !polled; ++n) {
                box.Say("x");
                Sleep(20);
            }
        });
        Sleep(100);
        const long ready = IsScanReady();
        polled = true;
        chatter.join();
        return ready;
    }
};

// Then the link works again, with a new object when the adapter had gone and is back.
TEST_P(HeardTest, StateIsZeroOnlyAfterAWholeReply) {
    const Poll& poll = GetParam();
    if (poll.way != Poll::kWriteFault && poll.way != Poll::kChatter &&
        poll.way != Poll::kGoneBefore) {
        box.ExpectBytes({{"XSTX\r", poll.bytes, poll.late, poll.lateBy}});
    }
    EXPECT_EQ(PollAsGiven(), poll.ready);
    EXPECT_EQ(State(), poll.state);
    box.Verify();
    if (poll.way == Poll::kGoneInTheReply || poll.way == Poll::kGoneBefore) {
        sim::Plug(sim::Cable::kController);
        test::ScriptedBox pluggedIn;
        pluggedIn.ExpectStartUp();
        link = com::Create<Controller, IController>();
        pluggedIn.Expect({{"ping", "pong"}});
        EXPECT_EQ(Ask("ping"), "pong");
        return;
    }
    ExpectWorkingLink();
}

const Poll kPolls[] = {
    {"ScanRunning", "XSTX\rStatus=Scan\r", 0, 0},
    {"ScanOver", "XSTX\rStatus=Idle\r", 1, 0},
    {"NoEcho", "", 1, 1},  // silence is taken for the end of a scan, but not as heard
    {"CutEcho", "XST", 0, 1},
    {"WrongEcho", "Act\rXSTX\rStatus=Idle\r", 0, 1},
    {"NoReply", "XSTX\r", 1, 1},
    {"CutReplyOfARunningScan", "XSTX\rStatus=Scan;Act", 0, 1},
    {"CutReplyOfAScanThatIsOver", "XSTX\rStatus=Idle;Act", 0, 1},
    {"BrokenReply",
     "XSTX\rStatus=I\x01"
     "dle\r",
     0, 1},
    {"LineError", "XSTX\rStatus=Idle\r", 0, 1, Poll::kLineError},
    {"PollNotWritten", "", 0, 2, Poll::kWriteFault},
    {"LineNotQuiet", "", 0, 1, Poll::kChatter},
    {"DeviceGoneInTheReply", "XSTX\rStatus=", 0, 1, Poll::kGoneInTheReply},
    {"PortLetGoAfterALoss", "", 0, 2, Poll::kGoneBefore},
    // Heard, but too late to be read: no silence.
    {"ReplyLateBy1100ms", "XSTX\r", 0, 1, Poll::kScripted, "Status=Scan\r", 1100ms},
    {"ReplyLateBy8s", "XSTX\r", 0, 1, Poll::kScripted, "Status=Scan\r", 8s},
    {"PollLateBy1100ms", "", 0, 1, Poll::kScripted, "XSTX\rStatus=Scan\r", 1100ms},
    {"PollLateBy8s", "", 0, 1, Poll::kScripted, "XSTX\rStatus=Scan\r", 8s},
    {"OnlyStrayBytesLate", "XSTX\r", 0, 1, Poll::kScripted, "\xff\xff", 3s},
};

INSTANTIATE_TEST_SUITE_P(EachWay, HeardTest, testing::ValuesIn(kPolls), test::NameOf<Poll>);

struct Hit {
    const char* name;
    bool motors;  // the question about the motors in WaitReady, else a multi-line answer
    size_t atByte;
    LineNoise::Moment moment;
};

class LineErrorTest : public test::ControllerTable<Hit> {};

// A line error cuts a line wherever it hits, also before its first character and at the first
// character of a further line; a cut line empties the whole answer and leaves the motors unknown.
TEST_P(LineErrorTest, LeavesNoAnswer) {
    const Hit& hit = GetParam();
    if (hit.motors) {
        box.ExpectBytes({{"XSTX\r", "XSTX\rStatus=Idle\r"}, {"XSTP 1\r", "XSTP 1\rStopped\r"}});
        const LineNoise noise("XSTP 1\r", hit.atByte, hit.moment);
        EXPECT_EQ(Call(link, &IController::WaitReady), 0);
        EXPECT_TRUE(noise.HasStruck());
    } else {
        box.ExpectBytes({{"XSTA\r", "XSTA\rSTATE\rIDLE\rOK\r"}});
        const LineNoise noise("XSTA\r", hit.atByte, hit.moment);
        EXPECT_EQ(AskLines("XSTA", 200), "");
        EXPECT_TRUE(noise.HasStruck());
    }
    EXPECT_EQ(State(), 1);
    box.Verify();
    ExpectWorkingLink();
}

constexpr auto kBefore = LineNoise::kBeforeTheByte;
constexpr auto kWith = LineNoise::kWithTheByte;

const Hit kHits[] = {
    {"FirstLineBefore", false, 5, kBefore},        {"FirstLineWith", false, 5, kWith},
    {"SecondLineBefore", false, 11, kBefore},      {"SecondLineWith", false, 11, kWith},
    {"InsideItBefore", false, 13, kBefore},        {"InsideItWith", false, 13, kWith},
    {"OkLineBefore", false, 16, kBefore},          {"OkLineWith", false, 16, kWith},
    {"MotorsEchoBefore", true, 0, kBefore},        {"MotorsEchoWith", true, 0, kWith},
    {"MotorsReplyBefore", true, 7, kBefore},       {"MotorsReplyWith", true, 7, kWith},
    {"InsideMotorsReplyBefore", true, 9, kBefore}, {"InsideMotorsReplyWith", true, 9, kWith},
};

INSTANTIATE_TEST_SUITE_P(EachByte, LineErrorTest, testing::ValuesIn(kHits), test::NameOf<Hit>);

struct Trickle {
    enum Step { kPoll, kFurtherLine, kMotorsLine, kReceived };
    const char* name;
    Step step;
    std::vector<test::Exchange> before;  // then the noise comes, a byte at a time
    char noise;
    std::chrono::milliseconds period;  // within the time-out of the line's read
    std::string given;
};

class NoiseTest : public test::ControllerTable<Trickle> {
protected:
    std::string Run() {
        switch (GetParam().step) {
            case Trickle::kPoll:
                return std::to_string(Call(link, &IController::IsScanReady));
            case Trickle::kFurtherLine:
                return AskLines("XSTA");
            case Trickle::kMotorsLine:
                return std::to_string(Call(link, &IController::WaitReady));
            default:
                return Call(link, &IController::Receive, 1000);
        }
    }
};

// Noise that keeps coming, each byte within the time-out of the one before, would hold a read that
// waits for its CR as long as it lasts. The first byte that is no text ends the line, broken, so
// the step is over while the noise still comes.
TEST_P(NoiseTest, EndsTheLineAtItsFirstByte) {
    const Trickle& trickle = GetParam();
    const auto longest = static_cast<int>(15s / trickle.period);
    if (trickle.step == Trickle::kReceived) box.Say("Port=2D");
    box.ExpectBytes(trickle.before);
    std::atomic<bool> over = false;
    int sent = 0;
    std::thread noise([&] {
        box.AwaitExpected();
        for (; sent < longest && !over; ++sent) {
            box.Say({&trickle.noise, 1});
            std::this_thread::sleep_for(trickle.period);
        }
    });
    const std::string given = Run();
    over = true;
    noise.join();
    EXPECT_LT(sent, longest) << "the step waited for the noise to end";
    EXPECT_EQ(given, trickle.given);
    EXPECT_EQ(State(), 1);
    box.Verify();
    ExpectWorkingLink();
}

const Trickle kTrickles[] = {
    {"InThePollsEcho", Trickle::kPoll, {{"XSTX\r", "XS"}}, '\x01', 250ms, "0"},
    {"InThePollsReply", Trickle::kPoll, {{"XSTX\r", "XSTX\rStatus="}}, '\xff', 250ms, "0"},
    {"InAFurtherLine", Trickle::kFurtherLine, {{"XSTA\r", "XSTA\rSTATE\rID"}}, '\0', 40ms, ""},
    {"InTheLineAfterMoving",
     Trickle::kMotorsLine,
     {{"XSTX\r", "XSTX\rStatus=Idle\r"}, {"XSTP 1\r", "XSTP 1\rMoving\rO"}},
     '\x1b',
     250ms,
     "0"},
    {"InALineReceived", Trickle::kReceived, {}, '\xfe', 250ms, "Port=2D\xfe"},
    {"ANulInALineReceived", Trickle::kReceived, {}, '\0', 250ms, std::string("Port=2D\0", 8)},
};

INSTANTIATE_TEST_SUITE_P(EachStep, NoiseTest, testing::ValuesIn(kTrickles), test::NameOf<Trickle>);

struct LongAnswer {
    const char* name;
    int lines;     // before the "OK", which is one more
    bool endless;  // then lines keep coming, without an "OK"
    long busy;
};

class LongAnswerTest : public test::ControllerTable<LongAnswer> {};

// An answer that never ends would hold the link for ever. One with more lines than any answer
// holds is broken, and the line out of step; a long one within the bound is whole.
TEST_P(LongAnswerTest, HasABound) {
    constexpr int kMostLines = 100;
    constexpr int kLongestStream = 500;
    const LongAnswer& answer = GetParam();
    std::string lines = "XSTA\r";
    for (int n = 0; n < answer.lines; ++n) lines += "IDLE " + std::to_string(n) + '\r';
    if (!answer.endless) lines += "OK\r";
    box.ExpectBytes({{"XSTA\r", lines}});
    std::atomic<bool> over = false;
    int streamed = 0;
    std::thread stream([&] {
        box.AwaitExpected();
        for (; answer.endless && streamed < kLongestStream && !over; ++streamed) {
            box.Say("IDLE\r");
            Sleep(20);
        }
    });
    EXPECT_EQ(Call(link, &IController::Busy), answer.busy);
    over = true;
    stream.join();
    EXPECT_EQ(State(), answer.lines + 1 > kMostLines || answer.endless ? 1 : 0);
    box.Verify();
    ExpectWorkingLink();
}

const LongAnswer kLongAnswers[] = {
    {"AReportOfTenLines", 9, false, 0},
    {"AsLongAsAnAnswerMayBe", 99, false, 0},
    {"OneLineTooMany", 100, false, 1},
    {"LinesWithoutEnd", 1, true, 1},
};

INSTANTIATE_TEST_SUITE_P(Each, LongAnswerTest, testing::ValuesIn(kLongAnswers),
                         test::NameOf<LongAnswer>);

}  // namespace
