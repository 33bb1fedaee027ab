#pragma once

#include <atomic>
#include <climits>
#include <optional>
#include <string>

#include "clib/com/create.h"
#include "idl/KorvexController.h"

// The spectrograph's serial port, without any echo check. Time-outs are in ms. A failure of the
// port object raises com::Error.
class SerialLine {
public:
    // A point in time on the line's clock, in microseconds.
    using Deadline = ULONGLONG;
    static constexpr Deadline kNoDeadline = ULLONG_MAX;
    // The shortest wait for a byte; 0 would wait without limit.
    static constexpr int kNoWait = 1;

    // The line's one clock, for its deadlines and for telling a byte from a time-out alike. It has
    // to be finer than a read of 1 ms, which the system's tick count is not.
    static Deadline DeadlineIn(int milliseconds);
    // What is left of the time until the deadline, rounded up to whole ms and never 0, which the
    // port reads as no limit; none once the deadline has passed.
    static std::optional<int> TimeLeft(Deadline deadline);

    // False when the controller server gave no port object; nothing else may be called then.
    bool Exists() const { return static_cast<bool>(port_); }

    // Leaves the port alone when it is open with these settings already.
    bool Open(const std::string& name, int baud);
    void Close();
    void ClearBuffers();

    void Send(const std::string& text);
    // False when the port object reports the write failed, which it may also do after the byte
    // went out.
    bool SendChar(char byte);
    std::string Read(int timeout);
    // The byte that came, or none within the time-out. A line that is switched off hears nothing.
    std::optional<char> ReadChar(int timeout);

    // What the spectrograph may still send after an exchange that did not go as it should.
    enum class Owed {
        kNothing,
        kUnknown,  // anything, or nothing more
        kOneByte,  // the rest of an answer that has begun
        kLineEnd,  // the rest of a line, up to its carriage return
    };

    // An answer that the spectrograph owes. Silence leaves the line out of step, since the answer
    // may still come and would then be read as the answer to something else; what is then still
    // owed is the caller's to say.
    std::optional<char> ReadReply(int timeout, Owed ifSilent);
    // A command has gone out, or may have: whatever the spectrograph says to it comes within
    // this many ms from now, however late within them.
    void AnswerWithin(int window) { window_ = DeadlineIn(window); }
    // The caller read a byte that its exchange does not allow, or may have sent a command that
    // it cannot tell went out, so whatever follows is suspect until the exchange's window ends.
    void Disturbed() { owed_ = Owed::kUnknown; }
    // An answer of fixed length is the spectrograph's own only when nothing follows it at once:
    // bytes that came late may have stood in for its beginning.
    bool EndsHere();
    // A line that ended with a carriage return within the time-out, without blanks at either end;
    // blank lines before it are skipped, and so is white space that follows it at once. A line
    // that the time-out cut, that holds a control character, or that something other than white
    // space follows, gives none and leaves the line out of step.
    std::optional<std::string> ReadWholeLine(int timeout);
    // Readies the line for a command: discards what is still under way after an exchange went
    // wrong, or a byte that is waiting although none was owed; first the rest of what the
    // spectrograph owes, then all that comes until the window of the last command has passed,
    // then all until the line falls quiet. False when it does not fall quiet before the given
    // deadline or within its own limits.
    bool BringInStep(Deadline budget = kNoDeadline);

private:
    bool DropWaitingSpace();
    void AwaitOwedEnd(Deadline deadline);
    bool SitOutWindow(Deadline budget, int& discarded);

    com::Ptr<IZephCom> port_ = com::TryCreate<ZephCom, IZephCom>();
    std::atomic<bool> open_ = false;  // the port object does not tell
    Owed owed_ = Owed::kNothing;      // the users of a line hold its mutex
    Deadline window_ = 0;             // until which the last command may be answered
};
