#include "spectrograph/serial_line.h"

#include <algorithm>
#include <climits>

#include "clib/com/call.h"
#include "clib/text.h"

namespace {

constexpr VARIANT_BOOL kNoEcho = VARIANT_FALSE;
constexpr char kLineEnd = '\r';
constexpr size_t kMaxLineLength = 1023;

// The rest of a cut answer follows at the spectrograph's pace; once the line has been quiet this
// long, nothing of it is still under way.
constexpr int kQuietTime = 200;
// A line that never falls quiet is no line to send commands on.
constexpr ULONGLONG kMaxStepRecovery = 2000;
// The shortest wait for a byte; 0 would wait without limit.
constexpr int kNoWait = 1;

ULONGLONG DeadlineIn(int milliseconds) {
    return GetTickCount64() + static_cast<ULONGLONG>(std::max(milliseconds, 0));
}

// What is left of the time until the deadline, never 0, which the port reads as no limit.
std::optional<int> TimeLeft(ULONGLONG deadline) {
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return std::nullopt;
    return static_cast<int>(std::min<ULONGLONG>(deadline - now, INT_MAX));
}

}  // namespace

bool SerialLine::Open(const std::string& name, int baud) {
    if (open_ && text::EqualsNoCase(Call(port_, &IZephCom::get_Port), name) &&
        Call(port_, &IZephCom::get_Baud) == baud) {
        return true;
    }
    Close();
    Call(port_, &IZephCom::put_Port, name);
    Call(port_, &IZephCom::put_Baud, baud);
    open_ = Call(port_, &IZephCom::Open) != 0;
    return open_;
}

void SerialLine::Close() {
    open_ = false;
    Call(port_, &IZephCom::Close);
}

void SerialLine::ClearBuffers() {
    Call(port_, &IZephCom::ClearBuffers);
}

void SerialLine::Send(const std::string& text) {
    Call(port_, &IZephCom::Send, text, kNoEcho);
}

bool SerialLine::SendChar(char byte) {
    return Call(port_, &IZephCom::SendChar, byte, kNoEcho) != 0;
}

std::string SerialLine::Read(int timeout) {
    return Call(port_, &IZephCom::Read, timeout);
}

char SerialLine::ReadChar(int timeout) {
    char byte = kSilence;
    Call(port_, &IZephCom::ReadChar, timeout, &byte);
    return byte;
}

char SerialLine::ReadReply(int timeout) {
    const char byte = ReadChar(timeout);
    if (byte == kSilence) inStep_ = false;
    return byte;
}

// By characters: the port object's own line read gives a line that its time-out cut as if it
// were whole, and its time-out holds for each character rather than for the line.
std::optional<std::string> SerialLine::ReadWholeLine(int timeout) {
    const ULONGLONG deadline = DeadlineIn(timeout);
    std::string line;
    while (line.size() < kMaxLineLength) {
        const std::optional<int> left = TimeLeft(deadline);
        const char byte = left ? ReadChar(*left) : kSilence;
        if (byte == kSilence) break;
        if (byte != kLineEnd) {
            line += byte;
        } else if (const std::string whole = text::Trim(line); !whole.empty()) {
            DropWaitingSpace();
            return whole;
        }
    }
    inStep_ = false;
    return std::nullopt;
}

// A spectrograph that ends its lines with a line feed as well sends it at once; left waiting, it
// would be read as the next command's acknowledgement. Anything else that follows a whole line
// answers nothing, and neither does a stream of blanks, so the line is out of step then.
void SerialLine::DropWaitingSpace() {
    for (size_t dropped = 0; dropped < kMaxLineLength; ++dropped) {
        const char byte = ReadChar(kNoWait);
        if (byte == kSilence) return;
        if (!text::IsSpace(byte)) break;
    }
    inStep_ = false;
}

bool SerialLine::BringInStep() {
    const ULONGLONG deadline = GetTickCount64() + kMaxStepRecovery;
    while (!inStep_ && TimeLeft(deadline)) {
        inStep_ = ReadChar(kQuietTime) == kSilence;
    }
    return inStep_;
}
