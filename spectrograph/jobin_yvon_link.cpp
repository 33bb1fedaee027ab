#include "spectrograph/jobin_yvon_link.h"

#include <algorithm>
#include <array>
#include <climits>
#include <mutex>

#include "clib/number.h"
#include "clib/text.h"
#include "spectrograph/wake_up.h"

namespace {

constexpr char kAcknowledged = 'o';
constexpr char kMotorPoll = 'E';
constexpr char kGratingPoll = 'l';
constexpr char kStandingStill = 'z';
constexpr char kMoving = 'q';
constexpr char kInitialise = 'A';

constexpr int kCommandTimeout = 5000;
constexpr int kInitialiseTimeout = 100'000;
constexpr int kReplyTimeout = 300;
// What a command's answer may take in all: its acknowledgement, then the line or the state that
// follows it.
constexpr int kAnswerWindow = kCommandTimeout + kReplyTimeout;
// A wait for a motor gives up when no poll has told the motor's state for this long. A poll whose
// exchange went wrong costs the next one its whole answer window and the quiet after it, so two
// such polls in a row take some 11 s; the third, which the motor may answer, may take its whole
// window as well. A second more covers the quiet times and the pauses between the polls. Each
// poll gets only what is left of this time, so that one poll cannot stretch it far.
constexpr int kUnknownStretch = 3 * kAnswerWindow + 1000;
// The longest move there is, a grating change or a drive across the whole range, takes a few
// minutes. A motor that still says it moves after this has a fault, and the host is not held for
// it any longer.
constexpr int kLongestMove = 10 * 60 * 1000;
// A line that does not fall quiet for so many polls in a row, or whose device has gone, is no line
// to wait on. Noise that never ends costs each of these polls dozens of reads, all of which the
// port logs.
constexpr int kMaxUnaskedPolls = 5;

constexpr char kDefaultPort[] = "COM1";
constexpr int kDefaultBaud = 19200;
constexpr int kDefaultPollDelay = 100;

constexpr int kNoPosition = INT_MAX;
constexpr long kGratingAfterInitialising = 1;
constexpr long kUnknownGrating = -1;

struct GratingCommand {
    const char* prefix;
    std::array<const char*, 3> keys;
};

// Stations have stored "b_max_freq" under this name, which lacks the 0.
constexpr GratingCommand kGratingCommands[] = {
    {"a0", {"a0_start_freq", "a0_max_freq", "a0_ramp"}},
    {"b0", {"b0_start_freq", "b_max_freq", "b0_ramp"}},
};

std::recursive_mutex SerialMutex;
std::weak_ptr<SerialLine> SharedCom;

// These two describe the spectrograph, and so outlast the line.
std::atomic<bool> SerialReady = false;
std::atomic<long> JYGrating = kUnknownGrating;

// The number that the reply begins with, and perhaps a text of the spectrograph's own after a
// blank. A reply with a byte stuck to the number was damaged, and what digits it holds may be some
// of another number: any stand-in for the position would send the next relative move to the
// wrong place.
std::optional<int> PositionIn(const std::string& line) {
    const std::optional<int> position = number::AnsweredInt(line);
    if (position == kNoPosition) return std::nullopt;
    return position;
}

// All three values, each after a comma, or none at all.
std::string MotorValues(const GratingCommand& command, CIniHelper& settings) {
    std::string values;
    for (const char* key : command.keys) {
        const std::string value = settings.GetText(key, "");
        if (value.empty()) return "";
        values += ',' + value;
    }
    return values;
}

}  // namespace

// Under the mutex, so that the port is closed before another thread opens it anew.
JobinYvonLink::LineShare::~LineShare() {
    const std::lock_guard lock(SerialMutex);
    line_.reset();
}

bool JobinYvonLink::LineShare::Take() {
    line_ = SharedCom.lock();
    if (line_) return false;
    SharedCom = line_ = std::make_shared<SerialLine>(SerialReady);
    return true;
}

JobinYvonLink::JobinYvonLink(CIniHelper& settings)
    : settings_(settings),
      pollDelay_(static_cast<DWORD>(std::max(settings.GetInt("PollDelay", kDefaultPollDelay), 0))) {
    const std::lock_guard lock(SerialMutex);
    // A spectrograph that earlier objects have woken is still awake, but its port closed with them.
    if (line_.Take() && SerialReady.exchange(false)) {
        SerialReady = line_->Exists() && ApplyPortSettings(PortName());
    } else {
        InitSerialLink();
    }
}

bool JobinYvonLink::InitSerialLink() {
    if (SerialReady) return true;
    if (!line_->Exists()) return false;

    const std::string port = PortName();
    {
        // Opening the port anew resets what the line knows of the last exchange, which may be
        // another thread's that is still under way.
        const std::lock_guard lock(SerialMutex);
        if (!ApplyPortSettings(port)) return false;
    }
    if (port.empty()) {
        SerialReady = true;
        return true;
    }
    return WakeUp(*line_) && Initialise();
}

// The handshake has succeeded once the initialising command has gone out, whatever the
// spectrograph says to it, if anything: that answer tells nothing of the handshake. It fails when
// the command could not go out, or when the port reported the write failed or found the device
// gone; a command that may have gone out may have set the grating, so after it none is known.
bool JobinYvonLink::Initialise() {
    const std::lock_guard lock(SerialMutex);
    SerialReady = true;
    const Sent sent = SendAnsweredByAcknowledgement({&kInitialise, 1}, kInitialiseTimeout);
    if (sent == Sent::kAcknowledged || sent == Sent::kUnanswered || sent == Sent::kRefused ||
        sent == Sent::kDamaged) {
        // A byte that came is the answer to it, and no other is owed: waiting for one would cost
        // the next command what is left of this command's long time-out. So is a line error, which
        // the port reports for what came: the answer is one byte, and no byte of it is taken.
        if (sent == Sent::kRefused || sent == Sent::kDamaged) line_->AnsweredAmiss();
        JYGrating = kGratingAfterInitialising;
        return true;
    }
    SerialReady = false;
    if (sent != Sent::kNot) JYGrating = kUnknownGrating;
    return false;
}

bool JobinYvonLink::RestartSerialLink() {
    SerialReady = false;
    return InitSerialLink();
}

std::string JobinYvonLink::PortName() {
    return text::Trim(settings_.GetText("Port", kDefaultPort));
}

// An empty name switches the line off, which is no failure.
bool JobinYvonLink::ApplyPortSettings(const std::string& port) {
    if (!port.empty()) return line_->Open(port, settings_.GetInt("Baud", kDefaultBaud));
    line_->Close();
    return true;
}

std::optional<int> JobinYvonLink::ReadWavelengthSteps() {
    return Query("H0\r");
}

std::optional<int> JobinYvonLink::ReadSlitSteps(long slit) {
    return Query(text::Format("j0,%ld\r", slit));
}

bool JobinYvonLink::MoveWavelengthTo(int target) {
    return Move("F0", ReadWavelengthSteps(), target);
}

bool JobinYvonLink::MoveSlitTo(long slit, int target) {
    return Move(text::Format("k0,%ld", slit), ReadSlitSteps(slit), target);
}

long JobinYvonLink::Grating() const {
    return JYGrating;
}

// A command that failed once it may have gone out may still have changed the grating.
bool JobinYvonLink::SelectGrating(long grating) {
    if (grating < 0 || grating >= std::ssize(kGratingCommands)) return false;
    const GratingCommand& command = kGratingCommands[grating];
    const std::string line = command.prefix + MotorValues(command, settings_) + '\r';
    const Run run = RunToEnd(line, &JobinYvonLink::IsGratingBusy);
    if (run != Run::kNotSent) JYGrating = run == Run::kDone ? grating : kUnknownGrating;
    return run == Run::kDone;
}

JobinYvonLink::Sent JobinYvonLink::SendCommand(std::string_view command, SerialLine::Owed whole,
                                               int timeout, Deadline budget) {
    const std::lock_guard lock(SerialMutex);
    if (!SerialReady || !SerialLine::TimeLeft(budget) || !line_->BringInStep(budget)) {
        return Sent::kNot;
    }
    // A write that the port reports failed may still have put its byte on the line, and a command
    // of which a part went out may be taken for another. So the rest is never sent, and whatever
    // the spectrograph says to it is no acknowledgement.
    const bool written =
        std::ranges::all_of(command, [&](char byte) { return line_->SendChar(byte); });
    line_->AnswerWithin(timeout + kReplyTimeout);
    if (!written) {
        line_->Disturbed();
        return Sent::kUncertain;
    }
    const bool mute = line_->IsMute();
    const int left = SerialLine::TimeLeft(budget).value_or(0);
    const SerialLine::Heard reply =
        left > 0 ? line_->ReadReply(std::min(timeout, left), SerialLine::Owed::kUnknown)
                 : SerialLine::Heard{SerialLine::Heard::kSilence};
    if (reply.IsSilence() && left >= timeout) {
        line_->Unanswered(whole);
        return Sent::kUnanswered;
    }
    // The first byte from a spectrograph that had stopped answering may answer any command that
    // went unanswered before it.
    if (mute && !reply.IsSilence()) {
        line_->Disturbed();
        return Sent::kUncertain;
    }
    if (reply.Is(kAcknowledged)) return Sent::kAcknowledged;
    line_->Disturbed();
    if (reply.kind == SerialLine::Heard::kByte) return Sent::kRefused;
    return reply.kind == SerialLine::Heard::kLineError ? Sent::kDamaged : Sent::kUncertain;
}

JobinYvonLink::Sent JobinYvonLink::SendCommandChar(char command, int timeout, Deadline budget) {
    return SendCommand({&command, 1}, SerialLine::Owed::kAcknowledgedByte, timeout, budget);
}

// What the line notes as owed is of its last exchange, which, once the mutex is free, may be
// another thread's: so the exchange and the note that it had its whole answer share one hold.
JobinYvonLink::Sent JobinYvonLink::SendAnsweredByAcknowledgement(std::string_view command,
                                                                 int timeout) {
    const std::lock_guard lock(SerialMutex);
    const Sent sent = SendCommand(command, SerialLine::Owed::kAcknowledgement, timeout);
    if (sent == Sent::kAcknowledged) line_->Answered();
    return sent;
}

std::optional<int> JobinYvonLink::Query(const std::string& command) {
    const std::lock_guard lock(SerialMutex);
    if (SendCommand(command, SerialLine::Owed::kAcknowledgedLine, kCommandTimeout) !=
        Sent::kAcknowledged) {
        return std::nullopt;
    }
    const std::optional<std::string> reply = line_->ReadWholeLine(kReplyTimeout);
    if (!reply) return std::nullopt;
    line_->Answered();
    return PositionIn(*reply);
}

bool JobinYvonLink::Move(const std::string& commandStart, std::optional<int> current, int target) {
    if (!current) return false;
    const std::optional<int> steps = number::ToInt(static_cast<double>(target) - *current);
    return steps && RunToEnd(text::Format("%s,%d\r", commandStart.c_str(), *steps),
                             &JobinYvonLink::IsMotorBusy) == Run::kDone;
}

// A command that may have been taken although its exchange went wrong is never sent again: a
// relative move sent twice goes twice as far. It fails, but only once the motor stands, so that
// the host does not go on while it may still be moving. On a port that is not open nothing goes
// out, whatever was written.
JobinYvonLink::Run JobinYvonLink::RunToEnd(const std::string& command, Poll isBusy) {
    const Sent sent = SendAnsweredByAcknowledgement(command, kCommandTimeout);
    if (sent == Sent::kNot || !line_->IsOpen()) return Run::kNotSent;
    if (sent == Sent::kUnanswered) return Run::kFailed;
    return AwaitStandstill(isBusy) && sent == Sent::kAcknowledged ? Run::kDone : Run::kFailed;
}

// Only the spectrograph's own word ends the wait: a poll whose exchange went wrong tells nothing
// of the motor. A spectrograph that does not answer at all counts as standing still, or the wait
// would never end; but once it has said that the motor moves, a poll that hears nothing is a poll
// whose answer is late or lost, as when the cable is pulled mid-move. One that stops telling the
// motor's state ends the wait as a wait whose end was never seen. A motor that keeps saying that
// it moves is waited for as long as the longest move takes, and then the move has failed.
bool JobinYvonLink::AwaitStandstill(Poll isBusy) {
    const Deadline longest = SerialLine::DeadlineIn(kLongestMove);
    Deadline budget = std::min(SerialLine::DeadlineIn(kUnknownStretch), longest);
    bool heardMoving = false;
    for (int unasked = 0;;) {
        Motor motor = (this->*isBusy)(budget);
        if (motor == Motor::kSilent) motor = heardMoving ? Motor::kUnknown : Motor::kStill;
        if (motor == Motor::kStill) return true;
        if (!SerialLine::TimeLeft(longest)) return false;
        heardMoving = heardMoving || motor == Motor::kBusy;
        if (motor != Motor::kBusy && !SerialLine::TimeLeft(budget)) return false;
        unasked = motor == Motor::kUnasked ? unasked + 1 : 0;
        if (unasked == kMaxUnaskedPolls) return false;
        Sleep(pollDelay_);
        // The stretch begins after the pause, which is the host's to set.
        if (motor == Motor::kBusy) {
            budget = std::min(SerialLine::DeadlineIn(kUnknownStretch), longest);
        }
    }
}

JobinYvonLink::Motor JobinYvonLink::IsMotorBusy(Deadline budget) {
    return IsBusy(kMotorPoll, budget);
}

JobinYvonLink::Motor JobinYvonLink::IsGratingBusy(Deadline budget) {
    return IsBusy(kGratingPoll, budget);
}

JobinYvonLink::Motor JobinYvonLink::IsBusy(char poll, Deadline budget) {
    const std::lock_guard lock(SerialMutex);
    const Sent sent = SendCommandChar(poll, kCommandTimeout, budget);
    if (sent == Sent::kUnanswered) return Motor::kSilent;
    if (sent == Sent::kNot) return Motor::kUnasked;
    if (sent != Sent::kAcknowledged) return Motor::kUnknown;

    const int left = SerialLine::TimeLeft(budget).value_or(SerialLine::kNoWait);
    const SerialLine::Heard state = line_->ReadReply(
        std::clamp(left, SerialLine::kNoWait, kReplyTimeout), SerialLine::Owed::kOneByte);
    if (!state.Is(kMoving) && !state.Is(kStandingStill)) {
        // A byte that came whole is the poll's whole answer, if a wrong one: only the quiet is
        // owed after it. A line error has left the line out of step already.
        if (state.kind == SerialLine::Heard::kByte) line_->AnsweredAmiss();
        return Motor::kUnknown;
    }
    if (!line_->EndsHere()) return Motor::kUnknown;
    line_->Answered();
    return state.Is(kMoving) ? Motor::kBusy : Motor::kStill;
}
