#include "controller/controller_com.h"

#include <algorithm>
#include <utility>

#include "clib/text.h"
#include "controller/link.h"
#include "controller/terminal.h"

namespace {

constexpr int kReplyTimeout = 1000;
constexpr int kFurtherLineTimeout = 100;
constexpr int kNoTimeout = 0;
constexpr DWORD kScanPollPeriod = 100;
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

// A line that its time-out or a line error ended before its CR. Its rest may still come, and what
// did come may read as another number: "Port=00" of "Port=0010".
bool WasCut() {
    return LinkPort.ErrorState() == CComm::kReadFailed;
}

// What a control reads as a reply; a cut line is none.
std::string Whole(std::string line) {
    return WasCut() ? std::string() : std::move(line);
}

bool Mentions(const std::string& reply, std::string_view lowerCaseWord) {
    return text::Contains(text::Lower(reply), lowerCaseWord);
}

}  // namespace

CControllerCom::CControllerCom() : terminal_(TerminalWindow, *this) {}

CControllerCom::~CControllerCom() {
    Sleep(kPartingWait);
}

void CControllerCom::Send(const std::string& text, bool echo) {
    const LinkHold hold;
    echo ? LinkPort.SendEcho(text) : LinkPort.WriteString(text);
}

std::string CControllerCom::SendWaitReply(const std::string& text, int timeout) {
    const LinkHold hold;
    if (LinkOffline) return "OK";
    std::string reply;
    LinkPort.SendWaitReply(text::Contains(text, "\r") ? text : text + '\r', reply, true, timeout);
    return Whole(std::move(reply));
}

std::string CControllerCom::SendWaitMultiline(const std::string& command, int timeout) {
    const LinkHold hold;
    if (LinkOffline) return {};
    std::string answer = SendWaitReply(command, timeout);
    if (answer.empty()) return {};
    for (std::string line; !text::EqualsNoCase(line, "OK");) {
        line = Receive(kFurtherLineTimeout);
        if (WasCut()) return {};
        if (line.empty()) break;
        answer += '\n' + line;
    }
    return answer;
}

std::string CControllerCom::Receive(int timeout) {
    const LinkHold hold;
    std::string line;
    LinkPort.ReadLine(line, timeout);
    return line;
}

int CControllerCom::ReceiveChar(int timeout) {
    const LinkHold hold;
    if (LinkOffline) return 0;
    char byte = 0;
    return LinkPort.ReadBlock({&byte, 1}, timeout) == 1 ? static_cast<unsigned char>(byte) : -1;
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
    const int count = LinkPort.ReadBlock(bytes, timeout);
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

void CControllerCom::AbortScan() {
    SendWaitReply("halt", kReplyTimeout);
}

bool CControllerCom::Busy() {
    const LinkHold hold;
    return !LinkOffline && !Mentions(SendWaitMultiline("XSTA", kReplyTimeout), "idle");
}

bool CControllerCom::IsScanReady() {
    return !Mentions(SendWaitReply("XSTX", kReplyTimeout), "status=scan");
}

bool CControllerCom::WaitReady() {
    const LinkHold hold;
    if (!IsScanReady()) {
        while (!IsScanReady()) Sleep(kScanPollPeriod);
        return true;
    }
    const std::string reply = SendWaitReply("XSTP 1", kReplyTimeout);
    // A question that did not go out, or a reply that its time-out cut, tells nothing of the
    // motors; a box that stays silent is taken at its silence.
    if (State() != CComm::kNoError) return false;
    if (!Mentions(reply, "moving")) return true;
    return text::Contains(Whole(Receive(kNoTimeout)), "OK");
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
