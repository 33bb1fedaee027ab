#include "controller/comm.h"

#include <algorithm>

#include "clib/com/error.h"
#include "clib/text.h"
#include "clib/wire_time.h"

namespace {

constexpr DWORD kDriverQueueSize = 1024;
constexpr size_t kBufferSize = 4096;
constexpr size_t kMaxLineLength = 1023;
constexpr int kEchoTimeout = 1000;
constexpr DWORD kSettleTime = 1000;
constexpr DWORD kOutputPollPeriod = 5;
constexpr ULONGLONG kLongestWait = INFINITE - 1;  // INFINITE itself would lift the limit

// Once the line has been quiet this long, nothing is under way: the box sends the lines of one
// answer within 100 ms of each other.
constexpr int kQuietTime = 200;
// A line that does not fall quiet within this time after an answer's window is no line to send
// a command on. A device that reports a line error at every read comes back at once, so those
// reads are counted as well.
constexpr DWORD kLongestQuietening = 2000;
constexpr int kMostLineErrors = 16;
constexpr int kShortestWait = 1;  // 0 would wait without limit

// What the box's own bytes bring about. They tell nothing of the bytes that go the other way.
constexpr DWORD kReceiveConditions = CE_BREAK | CE_FRAME | CE_OVERRUN | CE_RXOVER | CE_RXPARITY;

struct LineError {
    DWORD condition;
    const char* text;
};

constexpr LineError kLineErrors[] = {
    {CE_BREAK, "Signal break"},
    {CE_DNS, "No parallel device selected"},
    {CE_FRAME, "Frame error"},
    {CE_IOE, "General IO error"},
    {CE_MODE, "Mode not supported"},
    {CE_OOP, "Out-Of-Paper"},
    {CE_OVERRUN, "Character buffer overrun."},
    {CE_PTO, "Parallel timeout"},
    {CE_RXOVER, "Input buffer overrun"},
    {CE_RXPARITY, "Parity error"},
    {CE_TXFULL, "Output buffer full"},
};

// Errors of a call on an open port that mean that its device has gone, as when an adapter is
// pulled; drivers differ in which one they give. On a pty whose far end has closed, Wine fails
// ClearCommError and writes with ERROR_NOT_READY and reads with ERROR_BROKEN_PIPE. A time-out, a
// line error or a transfer that a purge aborted is never among them.
bool SaysDeviceIsGone(DWORD error) {
    switch (error) {
        case ERROR_ACCESS_DENIED:
        case ERROR_INVALID_HANDLE:
        case ERROR_NOT_READY:
        case ERROR_BAD_COMMAND:
        case ERROR_GEN_FAILURE:
        case ERROR_BROKEN_PIPE:
        case ERROR_DEVICE_NOT_CONNECTED:
        case ERROR_DEVICE_REMOVED:
            return true;
        default:
            return false;
    }
}

// Windows knows only COM1 to COM9 by their bare names.
std::string DevicePath(const std::string& name) {
    constexpr std::string_view kStem = "COM";
    const bool isComPort = name.size() > kStem.size() && text::Upper(name).starts_with(kStem) &&
                           name.find_first_not_of("0123456789", kStem.size()) == std::string::npos;
    return isComPort ? R"(\\.\)" + name : name;
}

DCB WithLineSettings(DCB settings, int baud, bool rtsHandshake) {
    settings.BaudRate = static_cast<DWORD>(baud);
    settings.ByteSize = 8;
    settings.Parity = NOPARITY;
    settings.StopBits = ONESTOPBIT;
    settings.fBinary = TRUE;
    settings.fParity = FALSE;
    settings.fOutxCtsFlow = FALSE;
    settings.fOutxDsrFlow = FALSE;
    settings.fDtrControl = DTR_CONTROL_ENABLE;
    settings.fDsrSensitivity = FALSE;
    settings.fOutX = FALSE;
    settings.fInX = FALSE;
    settings.fRtsControl = rtsHandshake ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
    return settings;
}

// What no line of text holds: a NUL, a control character other than white space, or a byte above
// 0x7E. The box sends only plain text, so such a byte is noise on the line.
bool IsText(char byte) {
    const auto code = static_cast<unsigned char>(byte);
    return (code >= 0x20 && code <= 0x7E) || text::IsSpace(byte);
}

bool HoldsOnlyText(std::string_view line) {
    return std::ranges::all_of(line, IsText);
}

// Whether the line may still come in step after a read that dropped what came. A device that
// reports a line error at every read comes back at once, so those reads are counted.
bool Tolerable(CComm::Heard heard, int& lineErrors) {
    return heard != CComm::Heard::kDeviceFailed &&
           (heard != CComm::Heard::kLineError || ++lineErrors <= kMostLineErrors);
}

struct Completion {
    DWORD count = 0;
    DWORD error = ERROR_SUCCESS;
};

// What is left of the time until a deadline; without one, a wait has no limit.
DWORD TimeLeft(std::optional<ULONGLONG> deadline) {
    if (!deadline) return INFINITE;
    const ULONGLONG now = GetTickCount64();
    return now >= *deadline
               ? 0
               : static_cast<DWORD>(std::min<ULONGLONG>(*deadline - now, kLongestWait));
}

// Waits for the transfer that ReadFile or WriteFile has just been asked to start. One that is still
// under way at the deadline is aborted and counts as timed out; it must have ended before its
// record goes out of scope.
Completion Await(HANDLE device, OVERLAPPED& transfer, BOOL started,
                 std::optional<ULONGLONG> deadline = std::nullopt) {
    Completion result;
    if (!started && GetLastError() != ERROR_IO_PENDING) {
        result.error = GetLastError();
        return result;
    }
    const bool late = !started && deadline &&
                      WaitForSingleObject(transfer.hEvent, TimeLeft(deadline)) == WAIT_TIMEOUT;
    if (late) PurgeComm(device, PURGE_TXABORT | PURGE_RXABORT);
    if (!GetOverlappedResult(device, &transfer, &result.count, TRUE)) {
        result.error = late ? ERROR_TIMEOUT : GetLastError();
    }
    return result;
}

}  // namespace

bool CComm::Open(const std::string& name, int baud, bool rtsHandshake) {
    const std::lock_guard lock(lock_);
    if (!Close()) return false;
    if (name.empty()) {
        ReportError("COM Port invalid", ERROR_INVALID_NAME);
        return false;
    }
    const std::string path = DevicePath(name);
    device_ = com::AdoptFile(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
    if (!device_) {
        const DWORD error = GetLastError();
        ReportError(text::Narrow(L"COM öffnen"), error);
        return false;
    }
    if (!Configure(baud, rtsHandshake)) return false;
    baud_ = baud;
    Clear();
    // At its full size from the start: otherwise the buffer would keep the size of the largest
    // read so far, which depends on how busy the host was when the bytes came.
    buffer_.reserve(kBufferSize);
    writeEvent_.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    readEvent_.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    return true;
}

bool CComm::Configure(int baud, bool rtsHandshake) {
    const auto fail = [this](const char* context) {
        const DWORD error = GetLastError();
        NoteFailure(error);
        ReportError(context, error);
        return false;
    };
    if (!SetupComm(device_.get(), kDriverQueueSize, kDriverQueueSize))
        return fail("COM-Setup failed!");
    DCB settings{.DCBlength = sizeof settings};
    if (!GetCommState(device_.get(), &settings)) return fail("COM-Status lesen");
    savedSettings_ = settings;
    settings = WithLineSettings(settings, baud, rtsHandshake);
    if (!SetCommState(device_.get(), &settings)) return fail("COM-Status setzen");
    return true;
}

bool CComm::Close() {
    const std::lock_guard lock(lock_);
    state_ = kNoError;
    lost_ = false;
    owedUntil_.reset();
    short_ = {};
    disturbed_ = false;
    lineErrorSeen_ = false;
    silent_ = false;
    unwatched_ = false;
    return CloseDevice();
}

bool CComm::IsOpen() {
    const std::lock_guard lock(lock_);
    return static_cast<bool>(device_);
}

void CComm::Abandon() {
    const std::lock_guard lock(lock_);
    CloseDevice();
}

bool CComm::CloseDevice() {
    writeEvent_.reset();
    readEvent_.reset();
    if (!device_) return true;
    Purge();
    if (savedSettings_) SetCommState(device_.get(), &*savedSettings_);
    savedSettings_.reset();
    return com::TryClose(device_);
}

// While an answer is owed, its second is spent reading rather than asleep, so that what comes in
// it counts toward that answer: an answer that has come whole leaves nothing to wait for.
void CComm::Clear() {
    const std::lock_guard lock(lock_);
    if (owedUntil_ && device_) {
        bool damaged = false;
        const std::string came = CollectWhileClearing(damaged);
        if (damaged) owed_.untold = true;
        if (Tally(came)) owedUntil_.reset();
    } else {
        Sleep(kSettleTime);
    }
    if (device_) PurgeComm(device_.get(), PURGE_TXCLEAR | PURGE_RXCLEAR);
    buffer_.clear();
    disturbed_ = false;
    lineErrorSeen_ = false;
}

void CComm::DropInput() {
    const std::lock_guard lock(lock_);
    if (device_) PurgeComm(device_.get(), PURGE_RXCLEAR);
    buffer_.clear();
}

void CComm::Purge() {
    if (!device_) return;
    PurgeComm(device_.get(), PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
}

bool CComm::Write(std::string_view bytes) {
    return WriteUntil(bytes, std::nullopt);
}

bool CComm::WriteOut(std::string_view bytes, DWORD limit) {
    return WriteUntil(bytes, GetTickCount64() + limit);
}

bool CComm::WriteUntil(std::string_view bytes, std::optional<ULONGLONG> deadline) {
    const std::lock_guard lock(lock_);
    state_ = kNoError;
    if (!device_ && lost_) {
        ReportError("Schreiben auf COM", lostBy_);
        state_ = kWriteFailed;
        return false;
    }
    if (!device_ || bytes.empty()) return true;

    const DWORD error = deadline ? SendOut(bytes, *deadline) : Transmit(bytes, std::nullopt, 0);
    if (error == ERROR_SUCCESS) return true;
    NoteFailure(error);
    ReportError("Schreiben auf COM", error);
    state_ = kWriteFailed;
    return false;
}

DWORD CComm::Transmit(std::string_view bytes, std::optional<ULONGLONG> deadline, DWORD tolerated) {
    const auto size = static_cast<DWORD>(bytes.size());
    OVERLAPPED transfer{.hEvent = writeEvent_.get()};
    const Completion done =
        Await(device_.get(), transfer,
              WriteFile(device_.get(), bytes.data(), size, nullptr, &transfer), deadline);
    // A write time-out that another program left in the driver ends a write early, with success.
    const bool complete = CheckErrors(nullptr, tolerated) && done.count == size;
    if (done.error == ERROR_SUCCESS && !complete) return ERROR_WRITE_FAULT;
    return done.error;
}

// Whatever has reached the driver has to leave before a purge can drop it. So once the write has
// ended, only a device that has gone or the deadline ends the wait; a fault on the line that the
// write or the wait finds still fails the write, but after the wait.
DWORD CComm::SendOut(std::string_view bytes, ULONGLONG deadline) {
    const DWORD sent = Transmit(bytes, deadline, kReceiveConditions);
    if (sent != ERROR_SUCCESS && sent != ERROR_WRITE_FAULT) return sent;
    const DWORD waited = AwaitEmptyOutput(deadline);
    return waited != ERROR_SUCCESS ? waited : sent;
}

// No call waits for the output queue with a limit, so it is watched. The driver may still hold
// written bytes when the write has ended, and an adapter that is held back keeps them there.
DWORD CComm::AwaitEmptyOutput(ULONGLONG deadline) {
    DWORD fault = ERROR_SUCCESS;
    for (;;) {
        const LineReport report = TakeLineReport();
        // A look that failed has no count, and an empty queue is not what it tells.
        if (report.failure != ERROR_SUCCESS) return report.failure;
        if ((report.conditions & ~kReceiveConditions) != 0) fault = ERROR_WRITE_FAULT;
        if (report.status.cbOutQue == 0) return fault;
        const DWORD left = TimeLeft(deadline);
        if (left == 0) return ERROR_TIMEOUT;
        Sleep(std::min(kOutputPollPeriod, left));
    }
}

CComm::Heard CComm::ReadLine(std::string& line, int timeout, int restTimeout) {
    const std::lock_guard lock(lock_);
    if (!device_) return Heard::kDeviceFailed;
    state_ = kNoError;
    std::string stored;
    Heard heard = ReadUntilCarriageReturn(stored, timeout, restTimeout);
    short_ = {};
    if (heard == Heard::kSilence || heard == Heard::kCut) short_ = {1, stored, {}};
    line = text::Trim(stored);
    buffer_.erase(0, buffer_.find_first_not_of(text::kWhiteSpace));
    if (heard == Heard::kAll && !HoldsOnlyText(line)) {
        heard = Heard::kBroken;
        state_ = kReadFailed;
    }
    return heard;
}

// The first character is awaited for `timeout` in all, however much white space comes before it,
// and the rest of the line for `restTimeout` and the time that the longest line takes on the wire,
// whatever comes in it: a device that keeps sending blanks or bytes without a CR cannot hold the
// read for longer. A time-out of 0 waits without limit.
CComm::Heard CComm::ReadUntilCarriageReturn(std::string& stored, int timeout, int restTimeout) {
    const auto deadline = [](int wait) {
        return wait > 0 ? std::optional(GetTickCount64() + static_cast<ULONGLONG>(wait))
                        : std::nullopt;
    };
    const std::optional<ULONGLONG> firstBy = deadline(timeout);
    std::optional<ULONGLONG> restBy;
    for (;;) {
        const bool begun = !stored.empty();
        // A plain port hands on as much as a line holds, and its next read goes on with the rest.
        const bool full = stored.size() == kMaxLineLength;
        if (full && noise_ == Noise::kReadOn) return Heard::kAll;
        char byte = 0;
        Heard heard = begun ? ReadByteWithin(byte, restTimeout, restBy)
                            : ReadByteWithin(byte, timeout, firstBy);
        // Silence before a line is no error; silence inside one is, and so is a line error
        // anywhere, also before the line's first character.
        if (heard == Heard::kSilence && begun) heard = Heard::kCut;
        if (heard != Heard::kAll) {
            if (heard != Heard::kSilence) state_ = kReadFailed;
            return heard;
        }
        if (!begun && text::IsSpace(byte)) continue;
        if (byte == '\r') return Heard::kAll;
        // A line of text is never longer than that, so this one has been cut; its rest is owed,
        // and begins with this byte, which the next read takes.
        if (full) {
            buffer_.insert(buffer_.begin(), byte);
            state_ = kReadFailed;
            return Heard::kCut;
        }
        stored += byte;
        if (noise_ == Noise::kEndsLine && !IsText(byte)) {
            state_ = kReadFailed;
            return Heard::kBroken;
        }
        // A device sends a line in one go, so once a line has begun its rest comes within the
        // time that the longest line takes on the wire, a ms more for what that time cut, and a
        // pause as long as one read may wait.
        if (!begun) {
            const int lineTime = WireTime(kMaxLineLength, baud_) + 1;
            restBy = deadline(restTimeout > 0 ? restTimeout + lineTime : 0);
        }
    }
}

CComm::Block CComm::ReadBlock(std::span<char> block, int timeout) {
    const std::lock_guard lock(lock_);
    if (!device_) return {0, Heard::kDeviceFailed};
    state_ = kNoError;
    SetTimeouts(timeout);
    Block delivery = ReadBuffered(block);
    // A block that came short was ended by its time-out or a line error, however few bytes it
    // lacks, and a reader cannot tell that from the bytes: their place is left as it was.
    if (delivery.heard != Heard::kAll || delivery.count == 0 || delivery.count < block.size()) {
        state_ = kReadFailed;
    } else if (!CheckErrors()) {
        // The damage came after these bytes, but it is the reader's to hear of it: the byte that
        // the driver flagged would otherwise come with the next read as if it were whole.
        state_ = kReadFailed;
        delivery.heard = Heard::kLineError;
    }
    const bool isShort = delivery.count > 0 && delivery.count < block.size();
    if (isShort && (delivery.heard == Heard::kAll || delivery.heard == Heard::kSilence)) {
        delivery.heard = Heard::kCut;
    }
    return delivery;
}

CComm::Heard CComm::SendWaitReply(const std::string& command, std::string& reply, bool echo,
                                  int timeout) {
    const std::lock_guard lock(lock_);
    const bool unwatched = unwatched_;
    Heard heard = Converse(command, reply, echo, timeout);
    if (unwatched && !silent_ && heard != Heard::kNotSent) {
        // Heard again after commands whose answers nobody waited for: this may be one of them.
        unwatched_ = false;
        if (heard != Heard::kDeviceFailed) heard = Heard::kUnplaced;
    }
    // A line read takes silence for no error, but an exchange that hears no reply has failed.
    if (heard != Heard::kAll && state_ == kNoError) state_ = kReadFailed;
    return heard;
}

CComm::Heard CComm::Converse(const std::string& command, std::string& reply, bool echo,
                             int timeout) {
    short_ = {};
    if (!WriteString(command)) return Heard::kNotSent;
    if (echo) {
        std::string echoed;
        const Heard heard = ReadLine(echoed, kEchoTimeout);
        // Of an echo that did not come whole, its line's end is owed, and the reply.
        if (heard == Heard::kSilence || heard == Heard::kCut) short_.lines = 2;
        // A broken line is no echo of the command either; what follows its bad byte is unread.
        if (heard != Heard::kAll && heard != Heard::kBroken) return heard;
        if (echoed != text::Trim(command)) {
            LogWrongEcho(command);
            short_ = {heard == Heard::kBroken ? 2 : 1, {}, {}};
            ClearCounting();
            return Heard::kWrongEcho;
        }
    }
    return ReadLine(reply, timeout);
}

bool CComm::SendEcho(const std::string& command, FlaggedEcho flagged) {
    const std::lock_guard lock(lock_);
    if (!WriteString(command)) return false;
    std::string echoed(command.size(), '\0');
    const Block echo = ReadBlock(echoed, kEchoTimeout);
    // A device that failed has shown nothing; the caller finds the failed read in the state.
    if (echo.heard == Heard::kDeviceFailed) return false;
    if (echo.heard == Heard::kLineError && flagged == FlaggedEcho::kFails) return false;
    echoed.resize(echo.count);
    if (echoed.empty()) return false;
    if (command.starts_with(echoed)) return true;
    RejectEcho(command);
    return false;
}

void CComm::RejectEcho(const std::string& command) {
    LogWrongEcho(command);
    Clear();
}

void CComm::LogWrongEcho(const std::string& command) {
    log_.Error(__LINE__, __FILE__, "Echo faild for command '%s'!", command.c_str());
}

// The second of clearing after a wrong echo, spent reading rather than asleep: what comes in it
// is kept, so that the reply that it brought counts toward what the exchange owes.
void CComm::ClearCounting() {
    short_.after = CollectWhileClearing(short_.damaged);
    if (device_) PurgeComm(device_.get(), PURGE_TXCLEAR | PURGE_RXCLEAR);
    buffer_.clear();
    disturbed_ = false;
}

// What is buffered and what comes within the second of a clearing, as much as the buffer holds.
// Damage may have taken a line end, and then nothing that came can be counted on.
std::string CComm::CollectWhileClearing(bool& damaged) {
    std::string came = buffer_;  // a copy: the buffer keeps its room
    buffer_.clear();
    const ULONGLONG deadline = GetTickCount64() + kSettleTime;
    int lineErrors = 0;
    for (DWORD left = 0; device_ && (left = TimeLeft(deadline)) > 0;) {
        SetTimeouts(static_cast<int>(left));
        const Heard heard = ReadPort(1);
        came.append(buffer_, 0, kBufferSize - std::min(kBufferSize, came.size()));
        buffer_.clear();
        if (heard == Heard::kLineError) damaged = true;
        if (!Tolerable(heard, lineErrors)) {
            Sleep(TimeLeft(deadline));
            break;
        }
    }
    return came;
}

void CComm::OweAnswer(int window, AnswerEnd end) {
    const std::lock_guard lock(lock_);
    Owed more{.lines = short_.lines, .untold = short_.damaged, .line = short_.begun};
    const std::string after = std::move(short_.after);
    short_ = {};
    switch (end) {
        case AnswerEnd::kItsLines:
            break;
        case AnswerEnd::kOkAfterThem:
            more.untilOk = true;
            break;
        case AnswerEnd::kOkFromTheCutOne:
            more.untilOk = true;
            more.lines = 0;  // the cut line's end is the first that may close the answer
            break;
        case AnswerEnd::kUntold:
            more.untold = true;
            break;
    }
    // An exchange that noted no line end missing cannot tell the end of what it owes.
    if (more.lines == 0 && !more.untilOk) more.untold = true;
    Owe(std::move(more), window, after);
}

void CComm::OweUnread(int lines, int window) {
    const std::lock_guard lock(lock_);
    Owe({.lines = lines}, window, {});
}

// What is owed already comes first, so the two add up when the first one's end is told by its
// lines alone.
void CComm::Owe(Owed more, int window, std::string_view after) {
    if (!device_) return;
    if (silent_) {
        // A device that is not answering costs no window; should it answer again, its first
        // answer may be this one's.
        unwatched_ = true;
        return;
    }
    if (owedUntil_) {
        const bool adds = !owed_.untold && !owed_.untilOk && !more.untold;
        more.untold = !adds;
        more.lines += owed_.lines;
        more.line = std::move(owed_.line);  // the line under way is the earlier answer's
    }
    owed_ = std::move(more);
    const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(std::max(window, 0));
    owedUntil_ = std::max(owedUntil_.value_or(0), until);
    if (Tally(after)) {
        owedUntil_.reset();
        disturbed_ = true;
    }
}

bool CComm::Tally(std::string_view bytes) {
    for (const char byte : bytes) {
        if (owed_.IsWhole()) break;  // what follows answers nothing, and is left to the quiet
        if (byte != '\r') {
            if (owed_.line.size() < kMaxLineLength) owed_.line += byte;
            continue;
        }
        if (owed_.lines > 0) {
            --owed_.lines;
        } else if (owed_.untilOk && text::EqualsNoCase(text::Trim(owed_.line), "OK")) {
            owed_.untilOk = false;
        }
        owed_.line.clear();
    }
    return owed_.IsWhole();
}

bool CComm::BringInStep() {
    const std::lock_guard lock(lock_);
    if (!device_) {  // nothing can be under way, and the command finds the port closed
        owedUntil_.reset();
        disturbed_ = false;
        return true;
    }
    if (!owedUntil_ && !disturbed_ && !SomethingWaits()) return true;
    if (Quieten()) {
        owedUntil_.reset();
        disturbed_ = false;
        return true;
    }
    owedUntil_.reset();
    disturbed_ = true;
    state_ = kReadFailed;
    return false;
}

CComm::Heard CComm::AwaitOwedAnswer() {
    const std::lock_guard lock(lock_);
    if (!device_) {
        owedUntil_.reset();
        return Heard::kDeviceFailed;
    }
    int lineErrors = 0;
    bool heard = false;
    const bool inStep = DropOwed(lineErrors, heard);
    owedUntil_.reset();
    if (!inStep) {
        disturbed_ = true;
        state_ = kReadFailed;
        return lineErrors > 0 ? Heard::kLineError : Heard::kDeviceFailed;
    }
    if (!heard) return Heard::kSilence;
    disturbed_ = true;  // the rest of what came may still be under way
    return lineErrors > 0 ? Heard::kLineError : Heard::kAll;
}

// All that comes before the window of an owed answer has passed is taken for that answer.
// Once all of the answer has come, nothing more is owed. A window that passes without a single
// byte shows a device that is not answering.
bool CComm::DropOwed(int& lineErrors, bool& heard) {
    bool any = false;
    for (DWORD left = 0; owedUntil_ && (left = TimeLeft(owedUntil_)) > 0;) {
        std::string came;
        const Heard dropped = DropIncoming(static_cast<int>(left), &came);
        if (dropped != Heard::kSilence) heard = any = true;
        // A damaged byte may have been a line end, so only the window can tell the end now.
        if (dropped == Heard::kLineError) owed_.untold = true;
        if (!Tolerable(dropped, lineErrors)) return false;
        if (Tally(came)) {
            owedUntil_.reset();
            disturbed_ = true;
            return true;
        }
    }
    if (owedUntil_ && !any) silent_ = true;
    owedUntil_.reset();
    return true;
}

// A pause tells nothing while an answer may still come: a box that takes its time may send the
// whole of it after any pause, and it would then pass for the next command's. So all that comes
// before the window has passed is taken, and only then is the line asked for quiet.
bool CComm::Quieten() {
    int lineErrors = 0;
    bool heard = false;
    if (!DropOwed(lineErrors, heard)) return false;
    const ULONGLONG deadline = GetTickCount64() + kLongestQuietening;
    while (TimeLeft(deadline) >= kQuietTime) {
        const Heard dropped = DropIncoming(kQuietTime);
        if (dropped == Heard::kSilence) return true;
        if (!Tolerable(dropped, lineErrors)) return false;
    }
    return false;
}

// White space that waits is dropped: no line read takes it for anything. A look that fails leaves
// the device to the command, which reports it.
bool CComm::SomethingWaits() {
    if (buffer_.empty()) {
        const LineReport report = TakeLineReport();
        if (report.failure != ERROR_SUCCESS) return false;
        if (report.conditions != 0) return true;
        if (report.status.cbInQue == 0) return false;
        SetTimeouts(kShortestWait);
        if (ReadPort(report.status.cbInQue) != Heard::kAll) return true;
    }
    if (buffer_.find_first_not_of(text::kWhiteSpace) != std::string::npos) return true;
    buffer_.clear();
    return false;
}

// One device read at most, which ends with the first byte or bytes that were waiting.
CComm::Heard CComm::DropIncoming(int timeout, std::string* taken) {
    Heard heard = Heard::kAll;
    if (buffer_.empty()) {
        SetTimeouts(timeout);
        heard = ReadPort(1);
    }
    if (taken != nullptr) *taken += buffer_;
    buffer_.clear();
    return heard;
}

void CComm::SetTimeouts(int timeout) {
    COMMTIMEOUTS timeouts{.ReadTotalTimeoutConstant = static_cast<DWORD>(std::max(timeout, 0))};
    if (SetCommTimeouts(device_.get(), &timeouts)) return;
    const DWORD error = GetLastError();
    NoteFailure(error);
    ReportError("COM-Timeouts setzen", error);
    state_ = kTimeoutRefused;
}

// Appends to the buffer. kAll when bytes came, however many.
CComm::Heard CComm::ReadPort(size_t needed) {
    COMSTAT status{};
    if (!CheckErrors(&status)) {
        silent_ = false;
        return Heard::kLineError;
    }
    const DWORD queued = status.cbInQue;

    const size_t held = buffer_.size();
    const auto size =
        static_cast<DWORD>(std::min(std::max<size_t>(needed, queued), kBufferSize - held));
    buffer_.resize(held + size);
    OVERLAPPED transfer{.hEvent = readEvent_.get()};
    const Completion done =
        Await(device_.get(), transfer,
              ReadFile(device_.get(), buffer_.data() + held, size, nullptr, &transfer));
    buffer_.resize(held + std::min(done.count, size));

    // Windows reports a time-out as a short read; Wine reports one without any byte as an error.
    const bool failed = done.error != ERROR_SUCCESS && done.error != ERROR_TIMEOUT;
    if (failed) {
        NoteFailure(done.error);
        ReportError("Lesen von COM", done.error);
        state_ = kReadFailed;
    }
    // Bytes, even damaged ones, show a device that answers again.
    const bool lineError = !CheckErrors();
    if (done.count > 0 || lineError) silent_ = false;
    if (lineError) return Heard::kLineError;
    if (failed) return Heard::kDeviceFailed;
    return done.count > 0 ? Heard::kAll : Heard::kSilence;
}

// Bytes that the buffer held already are handed out also when the device read fails.
CComm::Block CComm::ReadBuffered(std::span<char> destination) {
    const Heard heard = buffer_.size() < destination.size()
                            ? ReadPort(destination.size() - buffer_.size())
                            : Heard::kAll;
    const size_t count = buffer_.copy(destination.data(), destination.size());
    buffer_.erase(0, count);
    return {count, heard};
}

// Each device read waits `wait` ms at most, and none goes past `by`; without `by` it waits as long
// as `wait` says.
CComm::Heard CComm::ReadByteWithin(char& byte, int wait, std::optional<ULONGLONG> by) {
    if (buffer_.empty()) {
        const DWORD left = TimeLeft(by);
        if (left == 0) return Heard::kSilence;
        SetTimeouts(by ? static_cast<int>(std::min(left, static_cast<DWORD>(wait))) : wait);
    }
    return ReadByte(byte);
}

// A byte that a failing read brought is dropped with it.
CComm::Heard CComm::ReadByte(char& byte) {
    return ReadBuffered({&byte, 1}).heard;
}

bool CComm::CheckErrors(COMSTAT* status, DWORD tolerated) {
    if (!device_) return false;
    // A look fails when the device has gone, which the transfer itself reports.
    const LineReport report = TakeLineReport();
    if (status != nullptr) *status = report.status;
    return (report.conditions & ~tolerated) == 0;
}

CComm::LineReport CComm::TakeLineReport() {
    LineReport report;
    if (!ClearCommError(device_.get(), &report.conditions, &report.status)) {
        const DWORD error = GetLastError();
        NoteFailure(error);
        return {.failure = error};
    }
    if (report.conditions == 0) return report;
    lineErrorSeen_ = true;

    std::string texts;
    for (const LineError& error : kLineErrors) {
        if (report.conditions & error.condition) texts += error.text;
    }
    log_.Error(__LINE__, __FILE__, "%s", texts.c_str());
    return report;
}

void CComm::NoteFailure(DWORD error) {
    if (!SaysDeviceIsGone(error)) return;
    lostBy_ = error;
    lost_ = true;
    ++losses_;
}

void CComm::ReportError(const std::string& context, DWORD error) {
    log_.Error(__LINE__, __FILE__, "%s: %s", context.c_str(),
               com::Describe(static_cast<long>(error)).c_str());
    CheckErrors();
}
