#include "spectrograph/serial_line.h"

#include <algorithm>

#include "clib/com/call.h"
#include "clib/text.h"
#include "clib/wire_time.h"

namespace {

constexpr VARIANT_BOOL kNoEcho = VARIANT_FALSE;
constexpr char kLineEnd = '\r';
constexpr size_t kMaxLineLength = 1023;
constexpr ULONGLONG kMicroseconds = 1000;  // in one ms

// The rest of an answer that has begun may come late: the rest of a position line has been seen
// to come up to 7.8 s after its first bytes, and the controller's box, on a line like this one,
// 8 s after its time-out. Beyond this, silence shows that nothing of it is still under way. Once
// the rest has come the wait ends, so the patience costs only a rest that does not come.
constexpr int kOwedPatience = 9000;
// Once the line has been quiet this long after a disturbance, nothing is still under way.
constexpr int kQuietTime = 200;
// A line that never falls quiet is no line to send commands on. Line errors come back from their
// reads at once, so the bytes count as well as the time: the longest answer of the spectrograph,
// a position line, is a dozen bytes, and this is several of them.
constexpr int kMaxQuietening = 2000;
constexpr int kMaxDiscarded = 64;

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
// noise, as a break on the line makes, and so is a byte that the line reported damaged.
bool IsNoise(const SerialLine::Heard& heard) {
    if (heard.kind != SerialLine::Heard::kByte) return true;
    const auto code = static_cast<unsigned char>(heard.byte);
    return (code < 0x20 || code == 0x7F) && !text::IsSpace(heard.byte);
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

// Null, as for no port object at all, when the port object has no such reads or cannot be asked.
com::Ptr<IZephComLine> SerialLine::HearingOf(const com::Ptr<IZephCom>& port) {
    com::Ptr<IZephComLine> hearing;
    if (port) port->QueryInterface(__uuidof(IZephComLine), hearing.PutVoid());
    return hearing;
}

bool SerialLine::Open(const std::string& name, int baud) {
    if (open_ && !gone_ && text::EqualsNoCase(Call(port_, &IZephCom::get_Port), name) &&
        Call(port_, &IZephCom::get_Baud) == baud) {
        return true;
    }
    Close();
    Call(port_, &IZephCom::put_Port, name);
    Call(port_, &IZephCom::put_Baud, baud);
    open_ = Call(port_, &IZephCom::Open) != 0;
    baud_ = baud;
    return open_;
}

// What was owed on the port goes with it; whatever comes once it is open again, the handshake
// clears.
void SerialLine::Close() {
    open_ = false;
    gone_ = false;
    owed_ = Owed::kNothing;
    window_ = 0;
    mute_ = false;
    unwatched_ = false;
    Call(port_, &IZephCom::Close);
}

void SerialLine::ClearBuffers() {
    Call(port_, &IZephCom::ClearBuffers);
    owed_ = Owed::kNothing;
    window_ = 0;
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

// The port object's own reads hand on what came, as its scripts expect; this one tells by its code
// what it heard, also of a line error that a write or a line read found, and writes the byte only
// when one came. A line that is switched off hears silence, without asking its port, which is
// closed. Any other failure of the port object ends the operation.
SerialLine::Heard SerialLine::ReadChar(int timeout) {
    if (!open_) return {Heard::kSilence};
    char byte = '\0';
    const HRESULT heard = hearing_->ReadHeard(std::max(timeout, kNoWait), &byte);
    if (heard == ZEPHCOM_E_LINEERROR) {
        mute_ = unwatched_ = false;
        return {Heard::kLineError};
    }
    if (heard == ZEPHCOM_E_UNREADABLE) {
        gone_ = true;
        ready_ = false;
        return {Heard::kGone};
    }
    com::Check(heard);
    if (heard == S_FALSE) return {Heard::kSilence};
    mute_ = unwatched_ = false;
    return {Heard::kByte, byte};
}

SerialLine::Heard SerialLine::ReadReply(int timeout, Owed ifSilent) {
    const Heard heard = ReadChar(timeout);
    if (heard.IsSilence()) owed_ = ifSilent;
    if (heard.kind == Heard::kLineError || heard.kind == Heard::kGone) Disturbed();
    return heard;
}

void SerialLine::Unanswered(Owed whole) {
    if (mute_) {
        unwatched_ = true;
        return;
    }
    owed_ = whole;
    window_ = DeadlineIn(kOwedPatience);
}

void SerialLine::Answered() {
    if (owed_ == Owed::kNothing) window_ = 0;
}

// By characters: the port object's own line read gives a line that its time-out cut as if it
// were whole. Once the line has begun, a pause of the whole time-out cuts it, and so does a line
// that takes longer than the longest line does at the line's rate, so that a stream of bytes, or
// of empty lines, cannot hold the read.
std::optional<std::string> SerialLine::ReadWholeLine(int timeout) {
    Deadline deadline = DeadlineIn(timeout);
    std::string line;
    for (size_t read = 0; read < kMaxLineLength; ++read) {
        const std::optional<int> left = TimeLeft(deadline);
        const Heard heard = left ? ReadChar(std::min(*left, timeout)) : Heard{Heard::kSilence};
        if (heard.IsSilence()) {
            owed_ = Owed::kLineEnd;
            return std::nullopt;
        }
        if (read == 0) {
            deadline = DeadlineIn(timeout + WireTime(kMaxLineLength, baud_));
        }
        if (IsNoise(heard)) break;
        if (heard.byte != kLineEnd) {
            line += heard.byte;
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
        const Heard heard = ReadChar(kNoWait);
        if (heard.IsSilence()) return true;
        if (heard.kind != Heard::kByte || !text::IsSpace(heard.byte)) break;
    }
    Disturbed();
    return false;
}

bool SerialLine::EndsHere() {
    if (ReadChar(kNoWait).IsSilence()) return true;
    Disturbed();
    return false;
}

// A byte that waits before a command is sent answers something earlier: a whole answer that came
// later than the quietening after its command, say. Left there, it would pass for this command's.
// A line that is switched off hears nothing, so nothing can be under way on it. On a line whose
// device has gone nothing can be heard, so it is never in step.
bool SerialLine::BringInStep(Deadline budget) {
    if (!open_) owed_ = Owed::kNothing;
    if (owed_ == Owed::kNothing) {
        const Heard waiting = ReadChar(kNoWait);
        if (waiting.IsSilence()) return true;
        owed_ = Owed::kUnknown;
        if (waiting.kind == Heard::kGone) return false;
    }
    // Once the rest of the answer has come, the answer is whole and nothing more of it can come:
    // only the quiet is left to ask for. A whole answer that is owed has until the end of its
    // window; if nothing of it has come by then, the spectrograph is not answering.
    if (owed_ != Owed::kUnknown) {
        const bool whole = owed_ == Owed::kAcknowledgement || owed_ == Owed::kAcknowledgedByte ||
                           owed_ == Owed::kAcknowledgedLine;
        const Deadline patience = whole ? window_ : DeadlineIn(kOwedPatience);
        const Rest rest = AwaitOwedEnd(std::min(patience, budget));
        if (rest == Rest::kCame) window_ = 0;
        if (rest == Rest::kNone && whole && !TimeLeft(window_)) mute_ = true;
    }

    int discarded = 0;
    if (SitOutWindow(budget, discarded)) {
        // Quiet counts only for the whole quiet time, so the last read has to fit into the budget.
        const Deadline deadline = DeadlineIn(kMaxQuietening);
        for (; discarded <= kMaxDiscarded && TimeLeft(deadline) &&
               TimeLeft(budget).value_or(0) >= kQuietTime;
             ++discarded) {
            const Heard heard = ReadChar(kQuietTime);
            if (heard.IsSilence()) {
                owed_ = Owed::kNothing;
                return true;
            }
            if (heard.kind == Heard::kGone) break;
        }
    }
    owed_ = Owed::kUnknown;
    return false;
}

// A pause tells nothing while the last command may still be answered: a spectrograph that takes
// its time may send its whole answer after any quiet, and that answer would then pass for the
// next command's. So all that comes before the window has passed is taken. Line errors come back
// at once, and are counted with the bytes.
bool SerialLine::SitOutWindow(Deadline budget, int& discarded) {
    while (const std::optional<int> left = TimeLeft(std::min(window_, budget))) {
        const Heard heard = ReadChar(*left);
        if (heard.kind == Heard::kGone) return false;
        if (!heard.IsSilence() && ++discarded > kMaxDiscarded) return false;
    }
    return !TimeLeft(window_);
}

// Waiting for the end itself rather than for a pause lets a late rest be taken whatever the
// pauses within it, as long as it comes within the patience. Noise ends it too: what follows is
// no longer the rest of an answer, and the quietening takes it.
SerialLine::Rest SerialLine::AwaitOwedEnd(Deadline deadline) {
    Rest rest = Rest::kNone;
    while (const std::optional<int> left = TimeLeft(deadline)) {
        const Heard heard = ReadChar(*left);
        if (heard.IsSilence()) break;
        rest = Rest::kPart;
        if (IsNoise(heard)) break;
        // The acknowledgement is a byte of its own, whatever it is, and ends no line.
        if (owed_ == Owed::kAcknowledgedByte) {
            owed_ = Owed::kOneByte;
        } else if (owed_ == Owed::kAcknowledgedLine) {
            owed_ = Owed::kLineEnd;
        } else if (owed_ != Owed::kLineEnd || heard.byte == kLineEnd) {
            return Rest::kCame;
        }
    }
    return rest;
}
