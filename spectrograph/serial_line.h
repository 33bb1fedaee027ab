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

    // What one read heard.
    struct Heard {
        enum Kind {
            kByte,
            kSilence,    // no byte within the time-out
            kLineError,  // what came was damaged on the line, or followed damage
            kGone,       // the port could not be read: its device has gone
        };
        Kind kind;
        char byte = '\0';  // of kByte only

        bool IsSilence() const { return kind == kSilence; }
        bool Is(char expected) const { return kind == kByte && byte == expected; }
    };

    // The line's one clock, for its deadlines. It has to be finer than the reads of 1 ms that
    // they give out, which the system's tick count is not.
    static Deadline DeadlineIn(int milliseconds);
    // What is left of the time until the deadline, rounded up to whole ms and never 0, which the
    // port reads as no limit; none once the deadline has passed.
    static std::optional<int> TimeLeft(Deadline deadline);

    // A line whose device has gone sets `ready` to false: what the process knew of the device at
    // its end of the line no longer holds once the device is back, and the handshake has to run
    // again.
    explicit SerialLine(std::atomic<bool>& ready) : ready_(ready) {}
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // False when the controller server gave no port object that tells what its reads heard;
    // nothing else may be called then.
    bool Exists() const { return port_ && hearing_; }

    // Leaves the port alone when it is open with these settings already and its device has not
    // been found gone since.
    bool Open(const std::string& name, int baud);
    // False when the line is switched off or its port would not open: nothing sent then goes out.
    bool IsOpen() const { return open_; }
    void Close();
    // The port waits a second and then drops all that has come; what was owed goes with it, and
    // what comes after that is for the handshake that clears the line to deal with.
    void ClearBuffers();

    void Send(const std::string& text);
    // False when the port object reports the write failed, which it may also do after the byte
    // went out.
    bool SendChar(char byte);
    std::string Read(int timeout);
    // A line that is switched off hears silence.
    Heard ReadChar(int timeout);

    // What the spectrograph may still send after an exchange that did not go as it should.
    enum class Owed {
        kNothing,
        kUnknown,  // anything, or nothing more
        kOneByte,  // the rest of an answer that has begun
        kLineEnd,  // the rest of a line, up to its carriage return
        // The whole answer of a command that heard nothing within its time-out: its
        // acknowledgement alone, that and one byte, or that and a line up to its carriage return.
        kAcknowledgement,
        kAcknowledgedByte,
        kAcknowledgedLine,
    };

    // An answer that the spectrograph owes. Silence leaves the line out of step, since the answer
    // may still come and would then be read as the answer to something else; what is then still
    // owed is the caller's to say. A line error or a device that has gone leaves it out of step
    // as well, with nothing known of what is owed.
    Heard ReadReply(int timeout, Owed ifSilent);
    // A command has gone out, or may have: whatever the spectrograph says to it comes within
    // this many ms from now, however late within them.
    void AnswerWithin(int window) { window_ = DeadlineIn(window); }
    // The last command heard nothing within its whole time-out, but its answer, of this shape, may
    // still come, as late as a rest may. A spectrograph that has let a whole such wait pass
    // without a byte is not answering, and its further silent commands owe nothing new until it
    // is heard again.
    void Unanswered(Owed whole);
    // No byte has come since a wait for a late answer passed in silence, and commands have gone
    // unanswered since, whose answers nobody waited for: the first byte that comes may be late for
    // any of them, and answers none. Without such commands, nothing can come late.
    bool IsMute() const { return mute_ && unwatched_; }
    // The last command has had its whole answer, with nothing out of place: nothing more of it
    // can come, so a byte that follows unasked costs the next command only the quietening.
    void Answered();
    // The caller read a byte that its exchange does not allow, or may have sent a command that
    // it cannot tell went out, so whatever follows is suspect until the exchange's window ends.
    void Disturbed() { owed_ = Owed::kUnknown; }
    // The last command had its answer, but not the one it should: nothing more of that answer is
    // owed, while what follows it at once answers nothing, so the next command asks only for the
    // quiet.
    void AnsweredAmiss() {
        owed_ = Owed::kUnknown;
        window_ = 0;
    }
    // An answer of fixed length is the spectrograph's own only when nothing follows it at once:
    // bytes that came late may have stood in for its beginning.
    bool EndsHere();
    // A line that began within the time-out and ended with a carriage return, each of its bytes
    // within the time-out of the one before and all of them within the time that the longest
    // line takes at the line's rate, without blanks at either end; blank lines before it are
    // skipped, and so is white space that follows it at once. A line that the time-out cut, that
    // holds a control character, or that something other than white space follows, gives none and
    // leaves the line out of step.
    std::optional<std::string> ReadWholeLine(int timeout);
    // Readies the line for a command: discards what is still under way after an exchange went
    // wrong, or a byte that is waiting although none was owed; first the rest of what the
    // spectrograph owes, then, unless that rest came whole, all that comes until the window of
    // the last command has passed, then all until the line falls quiet. False when it does not
    // fall quiet before the given deadline or within its own limits, or when its device has gone.
    bool BringInStep(Deadline budget = kNoDeadline);

private:
    static com::Ptr<IZephComLine> HearingOf(const com::Ptr<IZephCom>& port);
    bool DropWaitingSpace();
    // What came of an owed answer: all of it, none, or some and then silence or noise.
    enum class Rest { kCame, kNone, kPart };
    Rest AwaitOwedEnd(Deadline deadline);
    bool SitOutWindow(Deadline budget, int& discarded);

    std::atomic<bool>& ready_;
    com::Ptr<IZephCom> port_ = com::TryCreate<ZephCom, IZephCom>();
    com::Ptr<IZephComLine> hearing_ = HearingOf(port_);  // the same port object
    std::atomic<bool> open_ = false;                     // the port object does not tell
    std::atomic<bool> gone_ = false;  // a read found the device gone since the port was opened
    int baud_ = 0;                    // of the open port
    Owed owed_ = Owed::kNothing;      // the users of a line hold its mutex
    Deadline window_ = 0;             // until which the last command may be answered
    bool mute_ = false;
    bool unwatched_ = false;  // a command went unanswered while the line was mute
};
