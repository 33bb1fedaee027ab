#include <thread>

#include "clib/com/apartment.h"
#include "clib/com/error.h"
#include "tests/controller/controller_fixture.h"
#include "tests/support/intercept.h"
#include "tests/support/line_noise.h"

namespace {

using namespace std::chrono_literals;
using test::ControllerTest;
using test::LineNoise;

constexpr char kServer[] = "KorvexController.dll";
constexpr char kStop[] = "STOP\rSTOP\rSTOP\r";

TEST_F(ControllerTest, AddsACarriageReturnOnlyToACommandWithoutOne) {
    box.ExpectBytes({{"a\r", "a\r\n  OK \r\n"}, {"b\r", "b\rB\r"}, {"raw", ""}, {"c\r", "c\r"}});
    EXPECT_EQ(Ask("a", -5), "OK");
    EXPECT_EQ(Ask("b\r"), "B");
    Call(link, &IController::Send, "raw", 0);
    Call(link, &IController::Send, "c\r", 1);
    EXPECT_EQ(Log(), "");
}

// The box was not heard, which the state tells, but the line reported no error.
TEST_F(ControllerTest, SilenceFailsTheExchangeWithoutAnEntry) {
    box.ExpectBytes({{"a\r", ""}, {"b\r", "b\r"}, {"c\r", "c\rcut"}});
    EXPECT_EQ(Ask("a"), "");
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(Ask("b", 100), "");
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(Ask("c", 100), "");
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(Call(link, &IController::ReceiveChar, 50), -1);
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(Log(), "");
    ExpectWorkingLink();
}

TEST_F(ControllerTest, AWrongEchoIsLoggedAndItsReplyDropped) {
    box.ExpectBytes({{"%s%n\r", "%S%n\rOK\r"}});
    EXPECT_EQ(Ask("%s%n"), "");
    EXPECT_THAT(Log(), HasSubstr("Error from CComm(link.h@"));
    EXPECT_THAT(Log(), HasSubstr("Echo faild for command '%s%n\r'!"));
    ExpectWorkingLink();
}

// A line that fills all the room that a line has, and goes on, is cut; a plain read hands on what
// came of it, and the next one goes on with the rest.
TEST_F(ControllerTest, AnEndlessLineComesInPieces) {
    box.ExpectBytes({{"a\r", "a\r" + std::string(1023, 'x') + std::string(9000, 'y')}});
    EXPECT_EQ(Ask("a"), "");
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(Call(link, &IController::Receive, 1000), std::string(1023, 'y'));
    Call(link, &IController::Clear);
    ExpectWorkingLink();
}

TEST_F(ControllerTest, TakesALineAsLongAsALineIsKeptOnlyWithItsCarriageReturn) {
    for (const size_t length : {1022, 1023, 1024, 1100}) {
        SCOPED_TRACE(length);
        const std::string line(length, 'x');
        box.ExpectBytes({{"a\r", "a\r" + line + '\r'}});
        EXPECT_EQ(Ask("a"), length <= 1023 ? line : "");
        EXPECT_EQ(State(), length <= 1023 ? 0 : 1);
        ExpectWorkingLink();  // the rest of the line came, and is taken for nothing
    }
}

// A line longer than any that the box sends is cut where a line ends, and the next read goes on
// with the rest, none of it lost.
TEST_F(ControllerTest, ALineTooLongIsCutAndItsRestReadOn) {
    box.ExpectBytes({{"a\r", "a\r" + std::string(1023, 'x') + std::string(977, 'y')}});
    EXPECT_EQ(Ask("a"), "");
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(Call(link, &IController::Receive, 1000), std::string(977, 'y'));
    ExpectWorkingLink();
}

TEST_F(ControllerTest, JoinsReplyLinesUpToOkOrSilence) {
    const std::pair<const char*, const char*> cases[] = {
        {"A\rB\rok", "A\nB\nok"}, {"A", "A"}, {"OK\rB", "OK\nB"}, {"", ""}};
    for (const auto& [lines, answer] : cases) {
        box.Expect({{"list", lines}});
        EXPECT_EQ(AskLines("list", 200), answer);
    }
}

// A box that pauses inside its reply and finishes the line later: what came first would read as
// another word. The rest is taken for what it is before the next command goes out, also when it
// comes seconds later; a box that sends it only with the next command's echo costs that exchange.
TEST_F(ControllerTest, ACutReplyIsNoReply) {
    const std::string reply = "Port=0010";
    for (const std::string cut : {"Port=00", "Port=0", "P"}) {
        SCOPED_TRACE(cut);
        const std::string rest = reply.substr(cut.size()) + '\r';
        box.ExpectBytes({{"XOPR\r", "XOPR\r" + cut, rest, 2s}});
        EXPECT_EQ(Ask("XOPR"), "");
        EXPECT_EQ(State(), 1);
        box.Expect({{"XOPR", reply}});
        EXPECT_EQ(Ask("XOPR"), reply);
        box.Verify();  // once the rest has come
        box.Expect({{"XOPR", reply}});
        EXPECT_EQ(Ask("XOPR"), reply);
    }
    box.ExpectBytes({{"XOPR\r", "XOPR\rPort=00"}, {"XOPR\r", "10\rXOPR\r" + reply + '\r'}});
    EXPECT_EQ(Ask("XOPR"), "");
    EXPECT_EQ(Ask("XOPR"), "") << "the rest is taken for the echo";
    EXPECT_THAT(Log(), HasSubstr("Echo faild for command 'XOPR\r'!"));
    box.Expect({{"XOPR", reply}});
    EXPECT_EQ(Ask("XOPR"), reply);
    box.Verify();
    // Only a control's reply is dropped; a line read for itself keeps what came.
    box.Say("Port=00");
    EXPECT_EQ(Call(link, &IController::Receive, 100), "Port=00");
    EXPECT_EQ(State(), 1);
}

// A line of an answer that is cut makes the whole answer none; silence after a line still ends it.
TEST_F(ControllerTest, ACutLineEmptiesTheWholeAnswer) {
    const std::pair<const char*, const char*> cases[] = {
        {"STA", ""}, {"STATE\rID", ""}, {"STATE\rIDLE\rO", ""}, {"STATE\rIDLE\r", "STATE\nIDLE"}};
    for (const auto& [lines, answer] : cases) {
        box.ExpectBytes({{"XSTA\r", std::string("XSTA\r") + lines}});
        EXPECT_EQ(AskLines("XSTA", 200), answer) << lines;
        EXPECT_EQ(State(), *answer == '\0' ? 1 : 0) << lines;
    }
    // Each of these would otherwise be an idle box.
    for (const char* lines : {"IDLE", "STATE\rIDLE"}) {
        box.ExpectBytes({{"XSTA\r", std::string("XSTA\r") + lines}});
        EXPECT_EQ(Call(link, &IController::Busy), 1) << lines;
    }
    ExpectWorkingLink();
}

// The box sends only plain text, so a NUL, another control character or a byte above 0x7E is
// noise, wherever it stands in a reply or in which line of an answer; the rest of the answer that
// follows it is dropped before the next command.
TEST_F(ControllerTest, ALineWithAByteThatNoTextHoldsIsNoAnswer) {
    for (const char noise : {'\0', '\x01', '\x7F', '\xFF'}) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(noise)));
        const std::string reply = "Port=0010";
        for (const size_t at : {size_t{0}, size_t{4}, reply.size()}) {
            std::string broken = reply;
            broken.insert(at, 1, noise);
            box.ExpectBytes({{"XOPR\r", "XOPR\r" + broken + '\r'}});
            EXPECT_EQ(Ask("XOPR"), "") << "at " << at;
            EXPECT_EQ(State(), 1) << "at " << at;
        }
        for (size_t line = 0; line < 3; ++line) {
            std::string lines[] = {"STATE", "IDLE", "OK"};
            lines[line].insert(1, 1, noise);
            box.ExpectBytes(
                {{"XSTA\r", "XSTA\r" + lines[0] + '\r' + lines[1] + '\r' + lines[2] + '\r'}});
            EXPECT_EQ(AskLines("XSTA"), "") << "in line " << line;
            EXPECT_EQ(State(), 1) << "in line " << line;
        }
        box.Verify();
    }
    ExpectWorkingLink();
}

// A wait that never ends would hang the test, so the line is pulled after a generous time.
long WaitReadyOrPull(const com::Ptr<IController>& link) {
    std::atomic<bool> returned = false;
    std::thread guard([&] {
        if (test::WaitUntil([&] { return returned.load(); })) return;
        ADD_FAILURE() << "WaitReady does not return";
        sim::Unplug(sim::Cable::kController);
    });
    const long result = Call(link, &IController::WaitReady);
    returned = true;
    guard.join();
    return result;
}

// The line that ends a move may begin as late as the motors take; once it has begun, a pause
// ends it, and a line cut short is no end of the move.
TEST_F(ControllerTest, WaitReadyTakesOnlyAWholeLineForTheEndOfAMove) {
    const std::pair<test::Exchange, long> cases[] = {
        {{"XSTP 1\r", "XSTP 1\rMoving\rdone OK"}, 0},  // its carriage return lost
        {{"XSTP 1\r", "XSTP 1\rMoving\rdone O", "K\r", 3s}, 0},
        {{"XSTP 1\r", "XSTP 1\rMoving\r", "done OK\r", 3s}, 1},
    };
    for (const auto& [motors, result] : cases) {
        SCOPED_TRACE(motors.response + motors.late);
        box.ExpectBytes({{"XSTX\r", "XSTX\rStatus=Idle\r"}, motors});
        EXPECT_EQ(WaitReadyOrPull(link), result);
        box.Verify();
        EXPECT_EQ(State(), result == 1 ? 0 : 1);
    }
    ExpectWorkingLink();
}

// Only a whole reply to the question about the motors, or silence, can say that they stand. The
// rest of a cut line that lands in its echo leaves them unknown as well.
TEST_F(ControllerTest, WaitReadyIsNoSuccessWithoutAWholeReplyAboutTheMotors) {
    const std::tuple<const char*, long, long> cases[] = {
        {"XSTP 1\rstop", 0, 1},      {"XSTP 1\rMov", 0, 1},
        {"XSTP 1\rM", 0, 1},         {"XSTP 1\r", 1, 1},  // not heard, but stopped
        {"XSTP 1\rstopped\r", 1, 0}, {"Moving\rXSTP 1\rMoving\r", 0, 1}};
    for (const auto& [reply, result, state] : cases) {
        box.Expect({{"XSTX", "idle"}});
        box.ExpectBytes({{"XSTP 1\r", reply}});
        EXPECT_EQ(Call(link, &IController::WaitReady), result) << reply;
        box.Verify();
        EXPECT_EQ(State(), state) << reply;
    }
    EXPECT_THAT(Log(), HasSubstr("Echo faild for command 'XSTP 1\r'!"));
    // The loss shows in the write of the poll, or in the read that readies the line for it.
    sim::Unplug(sim::Cable::kController);
    EXPECT_EQ(Call(link, &IController::WaitReady), 0);
    EXPECT_NE(State(), 0);
}

// A line read for itself keeps what came, but a line error shows in the state.
TEST_F(ControllerTest, ALineReadForItselfTellsOfALineError) {
    for (const LineNoise::Moment moment : {LineNoise::kBeforeTheByte, LineNoise::kWithTheByte}) {
        box.ExpectBytes({{"a", "OK\r"}});
        const LineNoise noise("a", 0, moment);
        Call(link, &IController::Send, "a", 0);
        EXPECT_EQ(Call(link, &IController::Receive, 200), "");
        EXPECT_EQ(State(), 1);
        Call(link, &IController::Clear);
    }
    ExpectWorkingLink();
}

// A box that gives no whole reply is given up on after a stretch of polls; whole replies that it
// scans start the stretch anew.
TEST_F(ControllerTest, WaitReadyGivesUpOnABoxThatOnlyBreaksItsReplies) {
    const test::Exchange broken{"XSTX\r", std::string("XSTX\rStatus=Sc\0an\r", 18)};
    const test::Exchange scanning{"XSTX\r", "XSTX\rStatus=Scan\r"};
    std::vector<test::Exchange> exchanges(5, broken);
    box.ExpectBytes(exchanges);
    EXPECT_EQ(Call(link, &IController::WaitReady), 0);
    box.Verify();
    EXPECT_EQ(State(), 1);

    exchanges.assign(4, broken);
    exchanges.push_back(scanning);
    exchanges.insert(exchanges.end(), 4, broken);
    exchanges.push_back({"XSTX\r", "XSTX\rStatus=Idle\r"});
    box.ExpectBytes(exchanges);
    EXPECT_EQ(Call(link, &IController::WaitReady), 1);
    box.Verify();
}

TEST_F(ControllerTest, ReadsTheBoxesState) {
    box.Expect({{"XSTA", "STATE\rIDLE\rOK"},
                {"XSTA", "RUN"},
                {"XSTX", "Status=Scan;"},
                {"XSTX", "Status=Idle"},
                {"halt", "OK"}});
    EXPECT_EQ(Call(link, &IController::Busy), 0);
    EXPECT_EQ(Call(link, &IController::Busy), 1);
    EXPECT_EQ(Call(link, &IController::IsScanReady), 0);
    EXPECT_EQ(Call(link, &IController::IsScanReady), 1);
    Call(link, &IController::AbortScan);
}

TEST_F(ControllerTest, WaitReadyWaitsForTheScanOrTheMove) {
    const std::pair<std::vector<test::Exchange>, long> cases[] = {
        {{{"XSTX", "status=scan"}, {"XSTX", "status=scan"}, {"XSTX", "status=idle"}}, 1},
        {{{"XSTX", "idle"}, {"XSTP 1", "stopped"}}, 1},
        {{{"XSTX", "idle"}, {"XSTP 1", "Moving\rdone OK"}}, 1},
        {{{"XSTX", "idle"}, {"XSTP 1", "MOVING\rok"}}, 0},
    };
    for (const auto& [exchanges, result] : cases) {
        box.Expect(exchanges);
        EXPECT_EQ(Call(link, &IController::WaitReady), result);
        box.Verify();
    }
}

DWORD longestReadWait = 0;
bool readWaitedWithoutLimit = false;
// Longer than any exchange waits, and shorter than a test may take.
constexpr DWORD kLongerThanAnyExchange = 60'000;
constexpr DWORD kShortened = 300;

// Notes how long each read may wait, and shortens the waits that no test can sit out.
BOOL WINAPI ShortenLongReads(HANDLE device, COMMTIMEOUTS* timeouts) {
    COMMTIMEOUTS shortened = *timeouts;
    const DWORD wait = timeouts->ReadTotalTimeoutConstant;
    longestReadWait = std::max(longestReadWait, wait);
    if (wait == 0) readWaitedWithoutLimit = true;
    if (wait == 0 || wait > kLongerThanAnyExchange) shortened.ReadTotalTimeoutConstant = kShortened;
    return SetCommTimeouts(device, &shortened);
}

// A box that said "moving" and then nothing holds the link no longer than the longest move takes.
// The next command then finds the line in step again, once the end of the move has come.
TEST_F(ControllerTest, WaitReadyWaitsForTheEndOfAMoveAsLongAsAMoveCanTake) {
    const test::Intercept seam(kServer, "SetCommTimeouts", ShortenLongReads);
    box.ExpectBytes(
        {{"XSTX\r", "XSTX\rStatus=Idle\r"}, {"XSTP 1\r", "XSTP 1\rMoving\r", "OK\r", 2s}});
    EXPECT_EQ(Call(link, &IController::WaitReady), 0);
    EXPECT_FALSE(readWaitedWithoutLimit);
    EXPECT_LE(longestReadWait, 10u * 60 * 1000);
    ExpectWorkingLink();
}

TEST_F(ControllerTest, StopDropsWhatTheBoxStillSends) {
    box.ExpectBytes({{kStop, "STOP\rstale\r"}});
    EXPECT_EQ(Call(link, &IController::Stop), 1);
    ExpectWorkingLink();
}

// An adapter as the port sees it: the order of its calls, a repeated call counted once.
struct Adapter {
    bool endsWrites = true;  // otherwise a write stays under way until it is aborted
    int busyLooks = 0;       // looks at the output queue that still find bytes there; -1 for ever
    DWORD conditions = 0;    // reported by one look
    int conditionsAt = 0;    // that look, counted from 1
    int goneAt = 0;          // from this look on, the device has gone
    int looks = 0;

    static inline std::vector<std::string> calls;
    static inline OVERLAPPED* heldWrite = nullptr;
    static void Note(const std::string& call) {
        if (calls.empty() || calls.back() != call) calls.push_back(call);
    }
};
Adapter adapter;

BOOL WINAPI WriteToAdapter(HANDLE device, const void* bytes, DWORD size, DWORD* written,
                           OVERLAPPED* transfer) {
    Adapter::Note("write");
    if (adapter.endsWrites) return WriteFile(device, bytes, size, written, transfer);
    transfer->Internal = STATUS_PENDING;
    ResetEvent(transfer->hEvent);
    Adapter::heldWrite = transfer;
    SetLastError(ERROR_IO_PENDING);
    return FALSE;
}

BOOL WINAPI LookAtAdapter(HANDLE device, DWORD* conditions, COMSTAT* status) {
    ++adapter.looks;
    if (adapter.goneAt != 0 && adapter.looks >= adapter.goneAt) {
        Adapter::Note("gone");
        SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    const BOOL result = ClearCommError(device, conditions, status);
    if (adapter.looks == adapter.conditionsAt) *conditions |= adapter.conditions;
    if (adapter.busyLooks != 0) {
        status->cbOutQue = sizeof kStop - 1;
        if (adapter.busyLooks > 0) --adapter.busyLooks;
    }
    Adapter::Note(status->cbOutQue == 0 ? "empty" : "queued");
    return result;
}

BOOL WINAPI PurgeAdapter(HANDLE device, DWORD flags) {
    Adapter::Note("purge");
    constexpr auto kCancelled = static_cast<ULONG_PTR>(0xC0000120);
    if ((flags & PURGE_TXABORT) && Adapter::heldWrite != nullptr) {
        Adapter::heldWrite->Internal = kCancelled;
        SetEvent(std::exchange(Adapter::heldWrite, nullptr)->hEvent);
    }
    return PurgeComm(device, flags);
}

// Stops through an adapter that behaves as `adapter` says.
void StopThroughAdapter(const com::Ptr<IController>& link) {
    Adapter::calls.clear();
    const test::Intercept writes(kServer, "WriteFile", WriteToAdapter);
    const test::Intercept looks(kServer, "ClearCommError", LookAtAdapter);
    const test::Intercept purges(kServer, "PurgeComm", PurgeAdapter);
    EXPECT_EQ(Call(link, &IController::Stop), 1);
}

// A purge drops what is still queued, so the stop goes first, but a held line must not hang it.
TEST_F(ControllerTest, StopHasLeftThePortBeforeItIsPurged) {
    const std::tuple<Adapter, std::vector<std::string>, long> cases[] = {
        {{.busyLooks = 3}, {"write", "queued", "empty", "purge"}, 0},
        {{.busyLooks = -1}, {"write", "queued", "purge"}, 2},
        {{.endsWrites = false}, {"write", "purge", "empty", "purge"}, 2},
    };
    for (const auto& [given, calls, state] : cases) {
        if (given.endsWrites) box.ExpectBytes({{kStop, ""}});
        adapter = given;
        StopThroughAdapter(link);
        EXPECT_EQ(Adapter::calls, calls);
        EXPECT_EQ(State(), state);
        box.Verify();
    }
    EXPECT_THAT(Log(), HasSubstr("Schreiben auf COM: " + com::Describe(ERROR_TIMEOUT)));
    ExpectWorkingLink();
}

// The line reports what the box sends while the stop goes out; only the device's going ends the
// wait.
TEST_F(ControllerTest, StopWaitsForItsTextWhateverTheBoxSendsMeanwhile) {
    const std::vector<std::string> waited{"write", "queued", "empty", "purge"};
    const std::tuple<DWORD, const char*, long> conditions[] = {
        {CE_BREAK, "Signal break", 0},
        {CE_FRAME, "Frame error", 0},
        {CE_OVERRUN, "Character buffer overrun.", 0},
        {CE_RXOVER, "Input buffer overrun", 0},
        {CE_RXPARITY, "Parity error", 0},
        {CE_FRAME | CE_RXPARITY, "Frame errorParity error", 0},
        {CE_TXFULL, "Output buffer full", 2},  // which fails the stop, but after its wait
    };
    for (const auto& [condition, text, state] : conditions) {
        for (const int look : {1, 2}) {  // right after the write, and in the wait for the queue
            SCOPED_TRACE(std::string(text) + " at look " + std::to_string(look));
            box.ExpectBytes({{kStop, ""}});
            adapter = {.busyLooks = 3, .conditions = condition, .conditionsAt = look};
            const size_t logged = Log().size();
            StopThroughAdapter(link);
            EXPECT_EQ(Adapter::calls, waited);
            EXPECT_EQ(State(), state);
            EXPECT_THAT(Log().substr(logged), HasSubstr(std::string("}: ") + text + "\n"));
            box.Verify();
        }
    }
    ExpectWorkingLink();

    // A look that fails tells no empty queue; the stop is then as far as it got.
    box.ExpectBytes({{kStop, ""}});
    adapter = {.busyLooks = -1, .goneAt = 2};
    StopThroughAdapter(link);
    EXPECT_EQ(Adapter::calls, (std::vector<std::string>{"write", "queued", "gone", "purge"}));
    EXPECT_EQ(State(), 2);
    EXPECT_THAT(Log(), HasSubstr("Schreiben auf COM: " + com::Describe(ERROR_NOT_READY)));
    box.Verify();
    box.ExpectStartUp();
    link = com::Create<Controller, IController>();
    ExpectWorkingLink();
}

BOOL WINAPI WriteHalf(HANDLE device, const void* bytes, DWORD size, DWORD* written,
                      OVERLAPPED* transfer) {
    return WriteFile(device, bytes, size / 2, written, transfer);
}

// As a write time-out that another program left in the driver does.
TEST_F(ControllerTest, AWriteThatEndsShortFails) {
    std::vector<int> block{'a', 'b', 'c', 'd'};
    box.ExpectBytes({{"ab", ""}});
    {
        const test::Intercept seam(kServer, "WriteFile", WriteHalf);
        EXPECT_EQ(Call(link, &IController::SendBlock, 4, block.data()), 0);
    }
    EXPECT_EQ(State(), 2);
    EXPECT_THAT(Log(), HasSubstr("Schreiben auf COM: "));
    ExpectWorkingLink();
}

TEST_F(ControllerTest, BlocksCarryEveryByteValue) {
    std::string bytes;
    std::vector<int> sent;
    for (int value = -128; value < 128; ++value) {
        bytes += static_cast<char>(value);
        sent.push_back(value + 0x100);
    }
    box.ExpectBytes({{bytes, bytes + "\xFF\x01\xFF"}});
    EXPECT_EQ(Call(link, &IController::SendBlock, 256, sent.data()), 1);

    std::vector<int> received(256);
    EXPECT_EQ(Call(link, &IController::ReceiveBlock, 256, received.data(), 5000), 1);
    for (int& value : received) value += 0x100;
    EXPECT_EQ(received, sent);
    EXPECT_EQ(Call(link, &IController::ReceiveChar, 5000), 255);

    received.assign(5, 9);
    EXPECT_EQ(Call(link, &IController::ReceiveBlock, 4, received.data(), 500), 1);
    EXPECT_THAT(received, ElementsAre(1, -1, 0, 0, 9));
}

// How much is read at once depends on how busy the host is, and must not leave the link larger.
TEST_F(ControllerTest, ALongBlockLeavesTheLinkNoLarger) {
    constexpr int kLongBlock = 4000;
    box.Say(std::string(kLongBlock, 'x'));
    std::vector<int> received(kLongBlock);
    const size_t before = test::HeapInUse();
    EXPECT_EQ(Call(link, &IController::ReceiveBlock, kLongBlock, received.data(), 5000), 1);
    EXPECT_LT(test::HeapInUse(), before + kLongBlock / 2);
    EXPECT_EQ(received, std::vector<int>(kLongBlock, 'x'));
}

TEST_F(ControllerTest, ABlockWithoutRoomMovesNoByte) {
    int value = 7;
    box.Say("A");
    EXPECT_EQ(Call(link, &IController::SendBlock, 0, &value), 1);
    EXPECT_EQ(Call(link, &IController::SendBlock, -1, &value), 0);
    EXPECT_EQ(Call(link, &IController::SendBlock, 1, nullptr), 0);
    EXPECT_EQ(Call(link, &IController::ReceiveBlock, 0, &value, 0), 0);
    EXPECT_EQ(Call(link, &IController::ReceiveBlock, -1, &value, 0), 0);
    EXPECT_EQ(Call(link, &IController::ReceiveBlock, 1, nullptr, 0), 0);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(Call(link, &IController::ReceiveChar, -1), 'A');
}

TEST_F(ControllerTest, DispatchRunsWhatTestOnlyParses) {
    const std::tuple<const char*, std::vector<test::Exchange>, long> cases[] = {
        {" sendwaitreply \"XSTP 1\" 500 ", {{"XSTP 1\r", "XSTP 1\rOK\r"}}, 1},
        {"Send abc 0", {{"abc", "abc"}}, 1},
        {"AbortScan", {{"halt\r", "halt\rOK\r"}}, 1},
        {"WaitReady", {{"XSTX\r", "XSTX\ridle\r"}, {"XSTP 1\r", "XSTP 1\rOK\r"}}, 1},
        {"SetProtocol 2", {}, 1},
        {"Halt", {}, 0},
        {"", {}, 0},
    };
    for (const auto& [line, exchanges, result] : cases) {
        EXPECT_EQ(Call(link, &IController::Test, line), result) << line;
        box.ExpectBytes(exchanges);
        EXPECT_EQ(Call(link, &IController::Dispatch, line), result) << line;
        box.Verify();
    }
    EXPECT_EQ(Call(link, &IController::get_Protocol), 1);
}

TEST_F(ControllerTest, NoOtherThreadReachesTheLineWhileAHandleIsHeld) {
    std::atomic<int> step = 0;
    std::atomic<int> stolenHandle = 0;
    std::thread rival([&] {
        const com::Apartment apartment;
        const auto other = com::Create<Controller, IController>();
        step = 1;
        while (stolenHandle == 0) Sleep(1);
        other->ReleaseLock(stolenHandle);
        step = 2;
        EXPECT_EQ(Call(other, &IController::SendWaitReply, "rival", 1000), "last");
    });
    EXPECT_TRUE(test::WaitUntil([&] { return step == 1; }));
    const int first = Call(link, &IController::RequestLock);
    const int second = Call(link, &IController::RequestLock);
    stolenHandle = second;
    EXPECT_TRUE(test::WaitUntil([&] { return step == 2; }));

    for (const int handle : {0, second + 1, first, first}) {
        Call(link, &IController::ReleaseLock, handle);
        Sleep(50);  // the rival's chance
        ExpectWorkingLink();
    }
    box.Expect({{"rival", "last"}});
    Call(link, &IController::ReleaseLock, second);
    rival.join();
}

TEST_F(ControllerTest, ALineThatDisappearsIsOpenedAgainByTheNextStartUp) {
    box.ExpectBytes({{"a\r", "a\r"}});
    std::thread unplugging([&] {
        box.AwaitExpected();
        sim::Unplug(sim::Cable::kController);
    });
    EXPECT_EQ(Ask("a", 5000), "");
    unplugging.join();
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(Ask("b"), "");
    EXPECT_EQ(State(), 2);
    EXPECT_THAT(Log(),
                testing::AllOf(HasSubstr("Lesen von COM: "), HasSubstr("Schreiben auf COM: ")));

    // Back under the same name, the line is opened by the next object's start-up.
    sim::Plug(sim::Cable::kController);
    test::ScriptedBox pluggedIn;
    pluggedIn.ExpectStartUp();
    const auto next = com::Create<Controller, IController>();
    pluggedIn.Expect({{"ping", "pong"}});
    EXPECT_EQ(Ask("ping"), "pong");
}

DWORD comingReadError = ERROR_SUCCESS;

BOOL WINAPI FailRead(HANDLE device, void* bytes, DWORD size, DWORD* read, OVERLAPPED* transfer) {
    if (comingReadError == ERROR_SUCCESS) return ReadFile(device, bytes, size, read, transfer);
    SetLastError(std::exchange(comingReadError, ERROR_SUCCESS));
    return FALSE;
}

// What drivers on Windows give when an adapter is pulled; a pty gives others, seen above. An
// aborted transfer is what a purge gives, and leaves the port open.
TEST_F(ControllerTest, OnlyAnErrorThatSaysTheDeviceIsGoneClosesThePort) {
    const test::Intercept seam(kServer, "ReadFile", FailRead);
    const std::pair<DWORD, bool> cases[] = {
        {ERROR_ACCESS_DENIED, true},        {ERROR_INVALID_HANDLE, true},
        {ERROR_BAD_COMMAND, true},          {ERROR_GEN_FAILURE, true},
        {ERROR_DEVICE_NOT_CONNECTED, true}, {ERROR_DEVICE_REMOVED, true},
        {ERROR_OPERATION_ABORTED, false},
    };
    for (const auto& [error, gone] : cases) {
        comingReadError = error;
        EXPECT_EQ(Call(link, &IController::ReceiveChar, 100), -1) << error;
        EXPECT_EQ(State(), 1) << error;
        if (gone) box.ExpectStartUp();
        link = com::Create<Controller, IController>();
        box.Verify();
        ExpectWorkingLink();
    }
}

}  // namespace
