#include "spectrograph/serial_line.h"

#include <algorithm>
#include <climits>

#include "clib/com/call.h"
#include "clib/text.h"

namespace {

constexpr VARIANT_BOOL kNoEcho = VARIANT_FALSE;
constexpr char kLineEnd = '\r';
constexpr size_t kMaxLineLength = 1023;

// The rest of an answer that has begun may come late: the spectrograph gets as long for it as it
// gets for any answer. Beyond that, silence shows that nothing of it is still under way.
constexpr ULONGLONG kOwedPatience = 5000;
// Once the line has been quiet this long after a disturbance, nothing is still under way.
constexpr int kQuietTime = 200;
// A line that never falls quiet is no line to send commands on.
constexpr ULONGLONG kMaxQuietening = 2000;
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

char SerialLine::ReadReply(int timeout, Owed ifSilent) {
    const char byte = ReadChar(timeout);
    if (byte == kSilence) owed_ = ifSilent;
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
        if (byte == kSilence) {
            owed_ = Owed::kLineEnd;
            return std::nullopt;
        }
        if (byte != kLineEnd) {
            line += byte;
        } else if (const std::string whole = text::Trim(line); !whole.empty()) {
            if (!DropWaitingSpace()) return std::nullopt;
            return whole;
        }
    }
    Disturbed();
    return std::nullopt;
}

// A spectrograph that ends its lines with a line feed as well sends it at once; left waiting, it
// would be read as the next command's acknowledgement. Anything else that follows a whole line
// answers nothing, and neither does a stream of blanks: the line before it may have been a late
// piece of an earlier answer as well.
bool SerialLine::DropWaitingSpace() {
    for (size_t dropped = 0; dropped < kMaxLineLength; ++dropped) {
        const char byte = ReadChar(kNoWait);
        if (byte == kSilence) return true;
        if (!text::IsSpace(byte)) break;
    }
    Disturbed();
    return false;
}

bool SerialLine::EndsHere() {
    if (ReadChar(kNoWait) == kSilence) return true;
    Disturbed();
    return false;
}

bool SerialLine::BringInStep() {
    if (owed_ == Owed::kNothing) return true;
    const ULONGLONG start = GetTickCount64();
    if (owed_ != Owed::kUnknown) AwaitOwedEnd(start + kOwedPatience);

    const ULONGLONG deadline = GetTickCount64() + kMaxQuietening;
    while (TimeLeft(deadline)) {
        if (ReadChar(kQuietTime) == kSilence) {
            owed_ = Owed::kNothing;
            return true;
        }
    }
    owed_ = Owed::kUnknown;
    return false;
}

// Waiting for the end itself rather than for a pause lets a late rest be taken whatever the
// pauses within it, as long as it comes within the patience.
void SerialLine::AwaitOwedEnd(ULONGLONG deadline) {
    while (const std::optional<int> left = TimeLeft(deadline)) {
        const char byte = ReadChar(*left);
        if (byte == kSilence || owed_ == Owed::kOneByte || byte == kLineEnd) return;
    }
}
