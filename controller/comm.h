#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "clib/com/handle.h"
#include "clib/com/mutex.h"
#include "clib/message_log.h"

// A serial port with 8 data bits, no parity and one stop bit. Failures are logged and kept in the
// state, never raised. A time-out is in ms; 0 or less waits without limit.
class CComm {
public:
    enum State : long { kNoError = 0, kReadFailed = 1, kWriteFailed = 2, kTimeoutRefused = 6 };

    // What a line read does with a byte that no line of text holds.
    enum class Noise {
        kReadOn,    // reads on up to the CR: a plain port hands on what came
        kEndsLine,  // ends the line there, broken, and leaves what follows unread, so that noise
                    // that keeps coming cannot hold a read for long
    };

    // The source position names this port in the log.
    CComm(const char* file, int line, Noise noise = Noise::kReadOn)
        : log_("CComm", file, line), noise_(noise) {}
    ~CComm() { CloseDevice(); }

    bool Open(const std::string& name, int baud, bool rtsHandshake);
    bool Close();

    // Waits a second for stray bytes, then drops everything that is queued or buffered.
    void Clear();
    // Drops at once what has come and has not been handed out, in the driver and in the buffer;
    // what waits to go out stays.
    void DropInput();
    void Purge();

    // A write to a closed port succeeds, which the link's offline modes rely on.
    bool Write(std::string_view bytes);
    // Writes and then waits until the bytes have left the driver's output queue, so that a purge
    // that follows cannot drop them; all that takes `limit` ms at most.
    bool WriteOut(std::string_view bytes, DWORD limit);
    bool WriteString(const std::string& text) { return Write(text); }

    // What a read heard. No caller has to guess it from what the read left behind.
    enum class Heard {
        kAll,        // a line up to its CR (on a plain port, or as long as a line is kept), or all
                     // bytes asked for
        kSilence,    // no byte at all within the time-out, white space before a line aside
        kCut,        // some bytes, then the time-out: a line without its CR, or a short block
        kBroken,     // a line up to its CR that holds a byte that no line of text holds
        kLineError,  // the line reported an error before or after a device read
        kDeviceFailed,  // the port is closed, or the device refused the read or has gone
        // Of an exchange only:
        kNotSent,    // the command did not go out
        kWrongEcho,  // what came back was not the command
        kUnplaced,   // the first answer of a device that had fallen silent: it may belong to a
                     // command sent while the device was not heard, so it is taken for none
    };
    struct Block {
        size_t count;  // bytes delivered, also when the read failed after them
        Heard heard;
    };

    // Reads up to a CR and trims the line. A line that a time-out or a line error ended keeps
    // what came of it, and so does a broken one; the line is left as it was when no device is
    // open.
    Heard ReadLine(std::string& line, int timeout) { return ReadLine(line, timeout, timeout); }
    // The first character of the line is awaited for `timeout` in all, white space before it
    // included; each byte after it for `restTimeout`, and the whole rest for that and the time
    // that the longest line takes on the wire. A line as long as a line is kept and without its
    // CR is cut where noise ends a line, and handed on whole to a plain port's reader.
    Heard ReadLine(std::string& line, int timeout, int restTimeout);
    // One read of the device at most, so fewer bytes may come than there is room for.
    Block ReadBlock(std::span<char> block, int timeout);

    // With `echo`, the first line that comes back must be the command. Tells how the reply came,
    // or why none was read; without a whole reply the state tells a failed read, also after
    // silence.
    Heard SendWaitReply(const std::string& command, std::string& reply, bool echo, int timeout);
    // What comes back must be the command or its beginning. A plain port's callers take the bytes
    // as they came; a line whose every byte counts also fails an echo that came with a line error,
    // since flagged bytes may stand where others were lost.
    enum class FlaggedEcho { kTaken, kFails };
    bool SendEcho(const std::string& command, FlaggedEcho flagged = FlaggedEcho::kTaken);

    // For a device whose answers may come late, and would then pass for the answer to the next
    // command. After an exchange that did not hear its answer whole, what is left of that answer
    // may still come within `window` ms from now, so the line is out of step until then, or until
    // all that is left has come. The line reads and the exchanges note how much that is: the line
    // ends that they did not hear, and the part of the last line that came. `end` tells what
    // follows those lines.
    enum class AnswerEnd {
        kItsLines,         // nothing more
        kOkAfterThem,      // further lines, up to one that is "OK"; for an answer that has
                           // none, only the window tells its end
        kOkFromTheCutOne,  // the same, where the line that was cut may itself be the "OK"
        kUntold,           // nothing tells where it ends: the whole window is waited out
    };
    void OweAnswer(int window, AnswerEnd end = AnswerEnd::kItsLines);
    // A command went out whose answer, `lines` lines, nobody reads: they join what is owed.
    void OweUnread(int lines, int window);
    // Something came that answers nothing, or an answer came damaged: the line has to fall quiet
    // before the next command. A Clear, which waits and drops all that came, settles it.
    void Disturb() { disturbed_ = true; }
    // An answer that its reader found broken, though each of its reads went well.
    void FailRead() { state_ = kReadFailed; }
    // Waits out the window of an answer that is owed and drops all that comes in it, up to the
    // answer's end where that can be told; the line then owes nothing. kSilence when nothing at all
    // came, so that the box was truly silent; kAll when something came, which leaves the line to
    // fall quiet before the next command; otherwise the failure of a read.
    Heard AwaitOwedAnswer();
    // Readies the line for a command: drops all that comes until what is owed has come or its
    // window has passed, and then all until the line has been quiet for a while. When nothing is
    // owed and nothing but white space waits, it only looks. False, with a failed read in the
    // state, when the line does not fall quiet within bounds or the device fails; the command
    // must then not go out. A new Open or Close owes nothing.
    bool BringInStep();

    // Whether any look at the line has found an error since this was last asked, or since the
    // port was opened or cleared; asking forgets it. The look that finds one clears the driver's
    // report and may leave the byte that came with it queued, where the next read takes it as
    // whole.
    bool TakeLineError() { return lineErrorSeen_.exchange(false); }

    char PeekByte() const { return buffer_.empty() ? '\0' : buffer_.front(); }
    State ErrorState() const { return state_; }

    // True once a call on the open device has failed in a way that says that the device has gone,
    // until the next Open or Close.
    bool IsLost() const { return lost_; }
    // How often calls have told that the device had gone. Unlike IsLost, no Open or Close resets
    // it, so a caller that opens the port again on its way can still tell whether the line went.
    unsigned Losses() const { return losses_; }
    bool IsOpen();
    // Closes a device that has gone and keeps the error state. Writes fail until the next Open.
    void Abandon();

private:
    // The line's conditions, which the look also clears, and the driver's queue counts.
    struct LineReport {
        DWORD failure = ERROR_SUCCESS;  // of the look itself; the rest is then unknown
        DWORD conditions = 0;
        COMSTAT status{};
    };

    bool Configure(int baud, bool rtsHandshake);
    bool WriteUntil(std::string_view bytes, std::optional<ULONGLONG> deadline);
    DWORD Transmit(std::string_view bytes, std::optional<ULONGLONG> deadline, DWORD tolerated);
    DWORD SendOut(std::string_view bytes, ULONGLONG deadline);
    DWORD AwaitEmptyOutput(ULONGLONG deadline);
    bool CloseDevice();
    void SetTimeouts(int timeout);
    Heard ReadPort(size_t needed);
    Block ReadBuffered(std::span<char> destination);
    Heard ReadByte(char& byte);
    Heard ReadByteWithin(char& byte, int wait, std::optional<ULONGLONG> by);
    Heard ReadUntilCarriageReturn(std::string& stored, int timeout, int restTimeout);
    bool SomethingWaits();
    Heard DropIncoming(int timeout, std::string* taken = nullptr);
    bool Quieten();
    bool DropOwed(int& lineErrors, bool& heard);
    void ClearCounting();
    std::string CollectWhileClearing(bool& damaged);
    // What is left of an owed answer, and what tells that it has come.
    struct Owed {
        int lines = 0;         // line ends still to come
        bool untilOk = false;  // then lines up to one that is "OK"
        bool untold = false;   // nothing tells the end: only the window does
        std::string line;      // what came of the line under way
        bool IsWhole() const { return !untold && lines == 0 && !untilOk; }
    };
    // Takes bytes that came for the owed answer; true once all of it has come.
    bool Tally(std::string_view bytes);
    void Owe(Owed more, int window, std::string_view after);
    // False on a condition that is not tolerated; every condition is logged all the same.
    bool CheckErrors(COMSTAT* status = nullptr, DWORD tolerated = 0);
    LineReport TakeLineReport();
    void ReportError(const std::string& context, DWORD error);
    void NoteFailure(DWORD error);
    Heard Converse(const std::string& command, std::string& reply, bool echo, int timeout);
    void RejectEcho(const std::string& command);
    void LogWrongEcho(const std::string& command);

    CLogScope log_;
    const Noise noise_;
    com::Handle device_;
    com::Handle writeEvent_;
    com::Handle readEvent_;
    com::RecursiveMutex lock_;
    std::atomic<State> state_ = kNoError;
    std::atomic<bool> lost_ = false;
    std::atomic<unsigned> losses_ = 0;
    DWORD lostBy_ = ERROR_SUCCESS;  // the error that told of the loss
    std::optional<DCB> savedSettings_;
    std::string buffer_;                  // read from the device and not yet handed out
    std::optional<ULONGLONG> owedUntil_;  // the end of the window of an answer still owed
    Owed owed_;                           // its shape, while owedUntil_ is set
    // What the last exchange or line read did not hear: the line ends, what came of the last
    // line, and what came afterwards while the line was cleared.
    struct Shortfall {
        int lines = 0;
        std::string begun;
        std::string after;
        bool damaged = false;  // a line error came with `after`
    } short_;
    std::atomic<bool> disturbed_ = false;
    std::atomic<bool> lineErrorSeen_ = false;
    // A whole window of an owed answer passed without a byte, and none has come since: the device
    // is not answering, and what it does not answer owes no window of its own.
    std::atomic<bool> silent_ = false;
    // Owed answers of a silent device that nobody waited for: the next answer may be one of them.
    bool unwatched_ = false;
    int baud_ = 0;
};
