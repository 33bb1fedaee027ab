#pragma once

#include <memory>
#include <optional>
#include <string>

#include "clib/ini_helper.h"
#include "spectrograph/serial_line.h"

// The commands of the Jobin Yvon spectrograph, in motor steps. All links of a process share one
// serial line and take turns on it, exchange by exchange. Moves return when the motor has stopped.
class JobinYvonLink {
public:
    // Tries the handshake, whose outcome InitSerialLink tells.
    explicit JobinYvonLink(CIniHelper& settings);

    // Runs the handshake unless one has succeeded in this process and no line has found the
    // spectrograph's device gone since.
    bool InitSerialLink();
    bool RestartSerialLink();

    std::optional<int> ReadWavelengthSteps();
    std::optional<int> ReadSlitSteps(long slit);
    bool MoveWavelengthTo(int target);
    bool MoveSlitTo(long slit, int target);

    long Grating() const;
    bool SelectGrating(long grating);

private:
    // One share in the process's line, which the last share closes.
    class LineShare {
    public:
        LineShare() = default;
        LineShare(const LineShare&) = delete;
        LineShare& operator=(const LineShare&) = delete;
        ~LineShare();

        // True when there was no line yet. The caller holds the line's mutex.
        bool Take();
        SerialLine* operator->() const { return line_.get(); }
        SerialLine& operator*() const { return *line_; }

    private:
        std::shared_ptr<SerialLine> line_;
    };

    std::string PortName();
    bool ApplyPortSettings(const std::string& port);

    using Deadline = SerialLine::Deadline;

    // How a command's exchange went.
    enum class Sent {
        kNot,         // nothing went out
        kUnanswered,  // no acknowledgement came within the whole time-out
        kUncertain,   // a byte may not have gone out, or nothing that came can be trusted
        kRefused,     // all went out, and what came first was another byte
        kDamaged,     // all went out, and what came first came damaged
        kAcknowledged,
    };
    // kSilent: nothing acknowledged the poll within its whole time-out. kUnasked: the poll did not
    // go out, as the line would not come in step.
    enum class Motor { kBusy, kStill, kUnknown, kSilent, kUnasked };
    // How a command that a motor carries out went: not sent at all, failed after it may have
    // gone out, or acknowledged and carried out.
    enum class Run { kNotSent, kFailed, kDone };
    using Poll = Motor (JobinYvonLink::*)(Deadline budget);

    // The exchange ends by the budget, if that comes first; a command that was sent and then
    // heard nothing before it is not unanswered but uncertain. `whole` is the shape of the
    // command's whole answer, which an unanswered command still owes.
    Sent SendCommand(std::string_view command, SerialLine::Owed whole, int timeout,
                     Deadline budget = SerialLine::kNoDeadline);
    // For a poll, whose answer is its acknowledgement and the motor's state.
    Sent SendCommandChar(char command, int timeout, Deadline budget = SerialLine::kNoDeadline);
    // For a command whose whole answer is its acknowledgement.
    Sent SendAnsweredByAcknowledgement(std::string_view command, int timeout);
    bool Initialise();
    std::optional<int> Query(const std::string& command);
    bool Move(const std::string& commandStart, std::optional<int> current, int target);
    Run RunToEnd(const std::string& command, Poll isBusy);
    bool AwaitStandstill(Poll isBusy);
    Motor IsMotorBusy(Deadline budget);
    Motor IsGratingBusy(Deadline budget);
    Motor IsBusy(char poll, Deadline budget);

    CIniHelper& settings_;
    DWORD pollDelay_;
    LineShare line_;
};
