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
        box.ExpectBytes({{"XSTX\r", poll.bytes}});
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

}  // namespace
