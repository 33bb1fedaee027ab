#include "spectrograph/serial_line.h"

#include <algorithm>

#include "clib/com/call.h"
#include "clib/text.h"

namespace {

constexpr VARIANT_BOOL kNoEcho = VARIANT_FALSE;
constexpr char kLineEnd = '\r';
constexpr size_t kMaxLineLength = 1023;
constexpr ULONGLONG kMicroseconds = 1000;  // in one ms

// The rest of an answer that has begun may come late: the spectrograph gets as long for it as it
// gets for any answer. Beyond that, silence shows that nothing of it is still under way.
constexpr int kOwedPatience = 5000;
// Once the line has been quiet this long after a disturbance, nothing is still under way.
constexpr int kQuietTime = 200;
// A line that never falls quiet is no line to send commands on. A port whose device has gone
// comes back from every read at once, so the bytes count as well as the time: the longest answer
// of the spectrograph, a position line, is a dozen bytes, and this is several of them.
constexpr int kMaxQuietening = 2000;
constexpr int kMaxDiscarded = 64;

// The port object writes the result only when a byte came. A byte other than this one therefore
// came for certain; this one, which the spectrograph never sends, is told from an untouched result
// by the time the read took. It is not 0, the byte that a break on the line makes.
constexpr char kUntouched = '\x01';
// The longest tick of the Windows clock, by which a driver's wait may end early.
constexpr int kClockTick = 16;

ULONGLONG Microseconds(int milliseconds) {
    return static_cast<ULONGLONG>(std::max(milliseconds, 0)) * kMicroseconds;
}

SerialLine::Deadline Now() {
    LARGE_INTEGER count;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    const auto perSecond = static_cast<ULONGLONG>(frequency.QuadPart);
    const auto counted = static_cast<ULONGLONG>(count.QuadPart);
    // In two steps, so that a long uptime does not overflow.
    return counted / perSecond * 1'000'000 + counted % perSecond * 1'000'000 / perSecond;
}

// No answer of the spectrograph holds a control character other than white space: such a byte is
// noise, a line error or the sign of a device that has gone.
bool IsNoise(char byte) {
    const auto code = static_cast<unsigned char>(byte);
    return (code < 0x20 || code == 0x7F) && !text::IsSpace(byte);
}

}  // namespace

SerialLine::Deadline SerialLine::DeadlineIn(int milliseconds) {
    return Now() + Microseconds(milliseconds);
}

std::optional<int> SerialLine::TimeLeft(Deadline deadline) {
    const Deadline now = Now();
    if (now >= deadline) return std::nullopt;
    const ULONGLONG left = (deadline - now + kMicroseconds - 1) / kMicroseconds;
    return static_cast<int>(std::min<ULONGLONG>(left, INT_MAX));
}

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

// The port object gives silence only at the end of the time-out, and returns at once with a byte,
// a line error or a device that has gone. A read that comes back before its time-out therefore
// brought something, and a NUL or a line error is something that no exchange expects. Measured
// through the port object on a pseudo-terminal, silent reads of 1, 5, 200 and 300 ms never came
// back sooner than 0.16 ms after their time-out, also under heavy load (their wait begins only
// once the read has been issued), while a byte that was waiting came back within 0.85 ms, and
// within 5.4 ms under heavy load. Yet in an emulated PC, whose clocks are coarser, two threads
// that query in turn lost a position without a margin, as a silent read of 1 ms that came back a
// little early and so read as noise would make them; and Windows may end a driver's wait up to a
// tick of its clock early. So an untouched result counts as something only when the read came
// back well before its time-out: by half of it, or by a tick for a longer one. A line error or a
// device that has gone comes back at once, which that still tells; a NUL and every other byte
// are told by their value whenever they come. A line that is switched off has its port closed,
// which answers at once with nothing: that is silence, and the port is not asked.
std::optional<char> SerialLine::ReadChar(int timeout) {
    if (!open_) return std::nullopt;
    timeout = std::max(timeout, kNoWait);
    char byte = kUntouched;
    const Deadline start = Now();
    Call(port_, &IZephCom::ReadChar, timeout, &byte);
    const ULONGLONG slack = std::min(Microseconds(timeout) / 2, Microseconds(kClockTick));
    if (byte != kUntouched || Now() - start + slack < Microseconds(timeout)) return byte;
    return std::nullopt;
}

std::optional<char> SerialLine::ReadReply(int timeout, Owed ifSilent) {
    const std::optional<char> byte = ReadChar(timeout);
    if (!byte) owed_ = ifSilent;
    return byte;
}

// By characters: the port object's own line read gives a line that its time-out cut as if it
// were whole, and its time-out holds for each character rather than for the line.
std::optional<std::string> SerialLine::ReadWholeLine(int timeout) {
    const Deadline deadline = DeadlineIn(timeout);
    std::string line;
    while (line.size() < kMaxLineLength) {
        const std::optional<int> left = TimeLeft(deadline);
        const std::optional<char> byte = left ? ReadChar(*left) : std::nullopt;
        if (!byte) {
            owed_ = Owed::kLineEnd;
            return std::nullopt;
        }
        if (IsNoise(*byte)) break;
        if (*byte != kLineEnd) {
            line += *byte;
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
        const std::optional<char> byte = ReadChar(kNoWait);
        if (!byte) return true;
        if (!text::IsSpace(*byte)) break;
    }
    Disturbed();
    return false;
}

bool SerialLine::EndsHere() {
    if (!ReadChar(kNoWait)) return true;
    Disturbed();
    return false;
}

// A byte that waits before a command is sent answers something earlier: a whole answer that came
// later than the quietening after its command, say. Left there, it would pass for this command's.
// A line that is switched off hears nothing, so nothing can be under way on it.
bool SerialLine::BringInStep(Deadline budget) {
    if (!open_) owed_ = Owed::kNothing;
    if (owed_ == Owed::kNothing) {
        if (!ReadChar(kNoWait)) return true;
        owed_ = Owed::kUnknown;
    }
    if (owed_ != Owed::kUnknown) AwaitOwedEnd(std::min(DeadlineIn(kOwedPatience), budget));

    int discarded = 0;
    if (SitOutWindow(budget, discarded)) {
        // Quiet counts only for the whole quiet time, so the last read has to fit into the budget.
        const Deadline deadline = DeadlineIn(kMaxQuietening);
        for (; discarded <= kMaxDiscarded && TimeLeft(deadline) &&
               TimeLeft(budget).value_or(0) >= kQuietTime;
             ++discarded) {
            if (!ReadChar(kQuietTime)) {
                owed_ = Owed::kNothing;
                return true;
            }
        }
    }
    owed_ = Owed::kUnknown;
    return false;
}

// A pause tells nothing while the last command may still be answered: a spectrograph that takes
// its time may send its whole answer after any quiet, and that answer would then pass for the
// next command's. So all that comes before the window has passed is taken. A device that has gone
// answers every read at once, and the bytes are counted for it.
bool SerialLine::SitOutWindow(Deadline budget, int& discarded) {
    while (const std::optional<int> left = TimeLeft(std::min(window_, budget))) {
        if (ReadChar(*left) && ++discarded > kMaxDiscarded) return false;
    }
    return !TimeLeft(window_);
}

// Waiting for the end itself rather than for a pause lets a late rest be taken whatever the
// pauses within it, as long as it comes within the patience. Noise ends it too: what follows is
// no longer the rest of an answer, and the quietening takes it.
void SerialLine::AwaitOwedEnd(Deadline deadline) {
    while (const std::optional<int> left = TimeLeft(deadline)) {
        const std::optional<char> byte = ReadChar(*left);
        if (!byte || owed_ == Owed::kOneByte || *byte == kLineEnd || IsNoise(*byte)) return;
    }
}
