#include "controller/controller_com.h"

#include <algorithm>
#include <utility>

#include "clib/text.h"
#include "controller/link.h"
#include "controller/terminal.h"

namespace {

constexpr int kReplyTimeout = 1000;
constexpr int kFurtherLineTimeout = 100;
// Far more lines than any answer holds: the regulators' report, the longest, has about ten. A box
// that sends more without its "OK" is taken for one that has lost its way.
constexpr int kMostAnswerLines = 100;
// A box that is busy may answer a command seconds after the exchange gave up on it; answers have
// been seen 8 s after their time-out. Whatever it sends within this time after an exchange that
// did not hear its answer whole is taken for that answer and dropped.
constexpr int kLateAnswerWindow = 9000;
// The box answers "moving" while its motors run, and sends one more line once they stand. No move
// of the station's drives comes near this, and it is as long as an unattended station may stand
// still on one line: past it the line is taken for lost, and the next command brings it in step.
constexpr int kLongestMove = 10 * 60 * 1000;
// The echo of a command that nobody reads, and its reply.
constexpr int kEchoAndReply = 2;
constexpr DWORD kScanPollPeriod = 100;
// Each such poll takes a second or two, with its echo, its reply and the clearing after a wrong
// echo, and at most the late answer window of the poll before it: some 12 s in all. A line read
// has an end of its own, however slowly the box sends its bytes.
constexpr int kMostUnansweredPolls = 5;
constexpr DWORD kPartingWait = 100;
constexpr char kStopText[] = "STOP\rSTOP\rSTOP\r";
// No write time-out is set, and a device that holds the line back would keep the stop queued.
constexpr DWORD kStopLeavingLimit = 1000;

ui::SharedPanel<CControllerCom> TerminalWindow(ForgetStartUp);

// Holds the link for one operation. A device that went away meanwhile is let go, so that the next
// start-up opens it again, also when it comes back under the same name.
class LinkHold {
public:
    LinkHold() = default;
    LinkHold(const LinkHold&) = delete;
    LinkHold& operator=(const LinkHold&) = delete;
    ~LinkHold() {
        if (LinkPort.IsLost()) LetGoOfTheLine();
    }

private:
    std::lock_guard<std::recursive_mutex> lock_{LinkLock};
};

using Heard = CComm::Heard;

struct Reply {
    std::string text;
    Heard heard;
};

using AnswerEnd = CComm::AnswerEnd;

// Whether a command may go out: what is left of an earlier answer would pass for its answer. An
// offline link talks to nothing that could answer.
bool ReadyForCommand() {
    return LinkStartingUp || LinkOffline || LinkPort.BringInStep();
}

// An answer that did not come whole may come yet, while a damaged one has come: only its rest,
// if any, follows at once. A device that failed leaves nothing to wait for. `end` tells what
// follows the lines that the exchange lacks.
void Settle(Heard heard, AnswerEnd end) {
    switch (heard) {
        case Heard::kAll:
        case Heard::kDeviceFailed:
            return;
        case Heard::kBroken:
            LinkPort.Disturb();
            return;
        case Heard::kSilence:
        case Heard::kCut:
        case Heard::kWrongEcho:
            LinkPort.OweAnswer(kLateAnswerWindow, end);
            return;
        default:
            // Nothing tells where these end: a line error may have taken a line end, a write
            // that failed may have sent part of the command, and after an answer that may be
            // late for an earlier command, others may follow.
            LinkPort.OweAnswer(kLateAnswerWindow, AnswerEnd::kUntold);
    }
}

// What a blank line leaves owing. It asks the box nothing, and its echo is white space, which a
// line read skips and cannot tell from silence; so a line that came in place of the echo is the
// box's whole answer to it, and only the quiet is left to ask for.
void SettleBlank(Heard heard) {
    if (heard == Heard::kWrongEcho) {
        LinkPort.Disturb();
    } else if (heard != Heard::kSilence) {
        Settle(heard, AnswerEnd::kItsLines);
    }
}

// One exchange with the box, echo checked; the caller holds the link.
Reply Exchange(const std::string& command, int timeout, AnswerEnd end = AnswerEnd::kItsLines) {
    if (!ReadyForCommand()) return {{}, Heard::kNotSent};
    const std::string line = text::Contains(command, "\r") ? command : command + '\r';
    std::string reply;
    const Heard heard = LinkPort.SendWaitReply(line, reply, true, timeout);
    text::Trim(command).empty() ? SettleBlank(heard) : Settle(heard, end);
    return {std::move(reply), heard};
}

bool Mentions(const std::string& reply, std::string_view lowerCaseWord) {
    return text::Contains(text::Lower(reply), lowerCaseWord);
}

enum class ScanPoll { kRunning, kEnded, kSilent, kUnknown };

// A poll that heard nothing in time may still be answered. Only a box that sends nothing until its
// answer could no longer come has been silent; what comes meanwhile is too late to be read, but
// shows that the box was heard, and not whole. A box that is known not to answer owes nothing,
// and is silent at once.
bool StaysSilent() {
    return LinkPort.AwaitOwedAnswer() == Heard::kSilence;
}

// Only a whole reply tells; a box that stays silent is taken at its silence. Anything else, a
// reply cut short or late, an echo that failed or a line error, leaves it unknown whether a scan
// runs.
ScanPoll PollScan() {
    const Reply reply = Exchange("XSTX", kReplyTimeout);
    if (reply.heard == Heard::kSilence)
        return StaysSilent() ? ScanPoll::kSilent : ScanPoll::kUnknown;
    if (reply.heard != Heard::kAll) return ScanPoll::kUnknown;
    return Mentions(reply.text, "status=scan") ? ScanPoll::kRunning : ScanPoll::kEnded;
}

// False when the box could not tell: its reply, or the line after "moving", did not come whole;
// a reply that came late is as unknown. The motors may run long, so that line may begin as late
// as the longest move takes; once it has begun, a pause ends it.
bool MotorsStand() {
    const Reply reply = Exchange("XSTP 1", kReplyTimeout);
    if (reply.heard == Heard::kSilence) return StaysSilent();
    if (reply.heard != Heard::kAll) return false;
    if (!Mentions(reply.text, "moving")) return true;
    std::string line;
    const Heard heard = LinkPort.ReadLine(line, kLongestMove, kReplyTimeout);
    Settle(heard, AnswerEnd::kItsLines);
    return heard == Heard::kAll && text::Contains(line, "OK");
}

}  // namespace

CControllerCom::CControllerCom() : terminal_(TerminalWindow, *this) {}

CControllerCom::~CControllerCom() {
    Sleep(kPartingWait);
}

// What the box answers is the caller's to read, so only a failure tells the line anything.
void CControllerCom::Send(const std::string& text, bool echo) {
    const LinkHold hold;
    if (!ReadyForCommand()) return;
    const bool sent =
        echo ? LinkPort.SendEcho(text, CComm::FlaggedEcho::kFails) : LinkPort.WriteString(text);
    if (!sent) LinkPort.Disturb();
}

std::string CControllerCom::SendWaitReply(const std::string& text, int timeout) {
    const LinkHold hold;
    if (LinkOffline) return "OK";
    Reply reply = Exchange(text, timeout);
    return reply.heard == Heard::kAll ? std::move(reply.text) : std::string();
}

// Silence after a line ends the answer; a further line that does not come whole, or a broken
// one, empties it, and so does a line beyond the most that an answer holds.
std::string CControllerCom::SendWaitMultiline(const std::string& command, int timeout) {
    const LinkHold hold;
    if (LinkOffline) return {};
    const Reply first = Exchange(command, timeout, AnswerEnd::kOkAfterThem);
    if (first.heard != Heard::kAll) return {};
    std::string answer = first.text;
    int lines = 1;
    for (std::string line; !text::EqualsNoCase(line, "OK");) {
        if (lines++ == kMostAnswerLines) {
            LinkPort.FailRead();
            LinkPort.Disturb();  // the rest follows at once
            return {};
        }
        const Heard heard = LinkPort.ReadLine(line, kFurtherLineTimeout);
        if (heard == Heard::kSilence) break;
        if (heard != Heard::kAll) {
            Settle(heard, AnswerEnd::kOkFromTheCutOne);
            return {};
        }
        answer += '\n' + line;
    }
    return answer;
}

std::string CControllerCom::Receive(int timeout) {
    const LinkHold hold;
    std::string line;
    // What follows a byte that broke the line is left to the line's next command to drop.
    if (LinkPort.ReadLine(line, timeout) == Heard::kBroken) LinkPort.Disturb();
    return line;
}

int CControllerCom::ReceiveChar(int timeout) {
    const LinkHold hold;
    if (LinkOffline) return 0;
    char byte = 0;
    return LinkPort.ReadBlock({&byte, 1}, timeout).count == 1 ? static_cast<unsigned char>(byte)
                                                              : -1;
}

bool CControllerCom::SendBlock(std::span<const int> data) {
    std::string bytes;
    for (const int value : data) bytes += static_cast<char>(value);
    const LinkHold hold;
    return LinkPort.Write(bytes);
}

bool CControllerCom::ReceiveBlock(std::span<int> data, int timeout) {
    std::string bytes(data.size(), '\0');
    const LinkHold hold;
    const size_t count = LinkPort.ReadBlock(bytes, timeout).count;
    std::ranges::transform(bytes, data.begin(),
                           [](char byte) { return static_cast<signed char>(byte); });
    return count > 0;
}

void CControllerCom::Clear() {
    const LinkHold hold;
    if (!LinkOffline) LinkPort.Clear();
}

void CControllerCom::Purge() {
    const LinkHold hold;
    if (!LinkOffline) LinkPort.Purge();
}

long CControllerCom::State() {
    const LinkHold hold;
    return LinkOffline ? CComm::kNoError : LinkPort.ErrorState();
}

// Nobody reads the halt's answer, so it goes out at once, also while an earlier answer is still
// owed; its echo and reply join what is owed, and the next command that reads its own reply
// waits for them.
void CControllerCom::AbortScan() {
    const LinkHold hold;
    if (LinkOffline) return;
    if (LinkPort.WriteString("halt\r")) {
        LinkPort.OweUnread(kEchoAndReply, kLateAnswerWindow);
    } else {
        LinkPort.OweAnswer(kLateAnswerWindow, AnswerEnd::kUntold);
    }
}

bool CControllerCom::Busy() {
    const LinkHold hold;
    return !LinkOffline && !Mentions(SendWaitMultiline("XSTA", kReplyTimeout), "idle");
}

bool CControllerCom::IsScanReady() {
    const LinkHold hold;
    if (LinkOffline) return true;
    const ScanPoll poll = PollScan();
    return poll == ScanPoll::kEnded || poll == ScanPoll::kSilent;
}

// The wait ends only on the box's own word that the scan is over, or on its silence where no
// poll before it saw the scan running or heard no whole reply. Until a poll has seen a scan
// running, the motors are asked as well. A box that keeps answering that it scans is waited for;
// one that gives no whole reply for a stretch of polls in a row is given up on.
bool CControllerCom::WaitReady() {
    const LinkHold hold;
    if (LinkOffline) return true;
    bool sawScan = false;
    int unanswered = 0;
    for (ScanPoll poll = PollScan();; poll = PollScan()) {
        if (LinkPort.IsLost()) return false;  // nothing more can be heard
        // Silence is an answer that did not come in time, not the end of a scan that was seen,
        // and after a reply that did not come whole its rest may still be on its way.
        if (poll == ScanPoll::kSilent)
            poll = sawScan || unanswered > 0 ? ScanPoll::kUnknown : ScanPoll::kEnded;
        if (poll == ScanPoll::kEnded) return sawScan || MotorsStand();
        const bool firstSight = poll == ScanPoll::kRunning && !sawScan;
        if (poll == ScanPoll::kRunning) {
            sawScan = true;
            unanswered = 0;
        } else if (++unanswered == kMostUnansweredPolls) {
            return false;
        }
        // A scan just seen running is asked about again at once.
        if (!firstSight) Sleep(kScanPollPeriod);
    }
}

void CControllerCom::Stop() {
    const LinkHold hold;
    // The purge drops whatever is still queued, so the stop has to be out of the port first.
    LinkPort.WriteOut(kStopText, kStopLeavingLimit);
    Purge();
    Clear();
}

void CControllerCom::ShowTerminalControl() {
    terminal_.Show<CTerminal>();
}
