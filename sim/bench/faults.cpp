#include "sim/bench/faults.h"

#include <algorithm>
#include <cstdio>

#include "clib/com/call.h"
#include "clib/com/create.h"
#include "clib/text.h"
#include "idl/KorvexSpectrograph.h"
#include "sim/bench/figure.h"

namespace bench {
namespace {

using namespace std::chrono_literals;
using Kind = sim::LineFault::Kind;

// What the box's protocol gives each wait, as a host knows it from the box's description.
constexpr long kReplyTimeout = 1000;  // ms for an exchange's echo, and for its reply
// A busy box may answer an exchange this long, in ms, after it ended unheard; a link has to wait
// that out before it can tell a new answer from the old one.
constexpr double kLateAnswerWindow = 9000.0;
// Once the line has been quiet this long, in ms, nothing more of an answer is under way.
constexpr double kQuiet = 200.0;

// The rest of a cut reply comes this long after its first part: half a second after the exchange
// has given up on it.
constexpr std::chrono::milliseconds kRestLateBy = 1500ms;
// A whole answer comes this long after its command: a second after its echo's time-out.
constexpr std::chrono::milliseconds kAnswerLateBy = 2000ms;

// The rest of a cut position line comes this long after its first part: later than any answer of
// the spectrograph is awaited, 5 s for its acknowledgement and then its line.
constexpr std::chrono::milliseconds kPositionRestLateBy = 6000ms;
constexpr long kSlit = 1;
constexpr double kSlitPosition = 123.75;  // some digits of steps, so that the cut leaves a number

constexpr int kCleanExchanges = 9;

// The command that meets a fault, and the one after it, whose answer must be its own.
constexpr char kFaulted[] = "XSTX";
constexpr char kNext[] = "halt";
constexpr char kNextAnswer[] = "OK";

struct Timed {
    double ms;
    std::string reply;
};

double MillisecondsUntil(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

std::string Quoted(const std::string& text) {
    return '"' + text + '"';
}

// However soon it came, an answer that is not the device's own to that command counts for nothing.
bool Own(const std::string& given, const std::string& owned) {
    if (given == owned) return true;
    std::printf("    MISSED: it gave %s for the device's %s\n", given.c_str(), owned.c_str());
    return false;
}

// A wait may exceed its floor by half a second or by a fifth, whichever is more. Half a second
// is room for the scheduler and Wine's timers, and less than the one time-out that a needless
// wait would add to a short floor; a fifth of the window's floor still catches a second
// window.
bool Reached(const char* what, double ms, double floor) {
    constexpr double kShare = 1.2;
    constexpr double kAllowance = 500.0;  // ms
    return Report(what, ms, floor, "ms", std::max(kShare, (floor + kAllowance) / floor));
}

class FaultBench {
public:
    FaultBench(sim::ControllerBox& box, const com::Ptr<IController>& link)
        : box_(box), link_(link) {}

    bool Run() {
        exchange_ = CleanExchange();
        const bool reached[] = {
            NextAfter("Next exchange after a silent reply", {Kind::kSilentReply},
                      [](Clock::time_point) { return kLateAnswerWindow; }),
            NextAfter("Next after a cut reply, its rest 1.5 s late", {Kind::kCutReply, kRestLateBy},
                      [this](Clock::time_point next) { return LateBytesAfter(next); }),
            NextAfter("Next after a wrong echo", {Kind::kWrongEcho},
                      [](Clock::time_point) { return 0.0; }),
            NextAfter("Next after a whole answer 1 s late", {Kind::kLateAnswer, kAnswerLateBy},
                      [this](Clock::time_point next) { return LateBytesAfter(next); }),
            AbortAfterUnanswered(),
            SilentForGood(),
        };
        return std::ranges::all_of(reached, std::identity());
    }

private:
    Timed Ask(const char* command) {
        const Clock::time_point start = Clock::now();
        std::string reply = com::Call(link_, &IController::SendWaitReply, command, kReplyTimeout);
        return {MillisecondsSince(start), std::move(reply)};
    }

    // What the link itself costs an exchange that meets no fault.
    double CleanExchange() {
        std::vector<double> times;
        for (int i = 0; i < kCleanExchanges; ++i) {
            const Timed clean = Ask(kNext);
            if (clean.reply != kNextAnswer) com::Raise(E_FAIL);
            times.push_back(clean.ms);
        }
        return Median(times);
    }

    // How long after the start of the next exchange the late part of the faulted answer came.
    double LateBytesAfter(Clock::time_point next) const {
        return std::max(0.0, MillisecondsUntil(next, box_.LateBytesDue()));
    }

    // The exchange after the faulted one, beside its floor: what the box still owed it (given by
    // `owed` from that exchange's start), the quiet that shows nothing more is under way, and the
    // exchange itself. Its answer must be its own, however soon it came.
    template <class Owed>
    bool NextAfter(const char* what, sim::LineFault fault, Owed owed) {
        box_.Fault(fault);
        Ask(kFaulted);
        const Clock::time_point start = Clock::now();
        const Timed next = Ask(kNext);
        const bool reached = Reached(what, next.ms, owed(start) + kQuiet + exchange_);
        return Own(Quoted(next.reply), Quoted(kNextAnswer)) && reached;
    }

    // A command whose reply nobody reads need not wait for what an earlier one still owes.
    bool AbortAfterUnanswered() {
        box_.Fault({Kind::kUnanswered});
        Ask(kFaulted);
        const Clock::time_point start = Clock::now();
        com::Call(link_, &IController::AbortScan);
        const double ms = MillisecondsSince(start);
        Ask(kNext);  // pays what is still owed, so that the line is in step again
        return Reached("AbortScan after an unanswered exchange", ms, exchange_);
    }

    // Only once a whole window has passed without a byte can a link tell a box that has gone
    // silent from one that is late, so the first two exchanges are not counted.
    bool SilentForGood() {
        box_.FallSilent(true);
        Ask(kNext);
        Ask(kNext);
        const double ms = Ask(kNext).ms;
        const Clock::time_point start = Clock::now();
        com::Call(link_, &IController::IsScanReady);
        const double poll = MillisecondsSince(start);
        const bool reached[] = {
            Reached("A box silent for good: SendWaitReply", ms, kReplyTimeout),
            Reached("Its IsScanReady", poll, kReplyTimeout),
            OfflineSend(),
        };
        return std::ranges::all_of(reached, std::identity());
    }

    // The box still silent, the start-up fails and leaves the link offline, which has no echo to
    // wait for, or one time-out at most.
    bool OfflineSend() {
        com::Call(link_, &IController::ForceInit);
        const Clock::time_point start = Clock::now();
        com::Call(link_, &IController::Send, "halt\r", 1L);
        const double ms = MillisecondsSince(start);
        box_.FallSilent(false);
        com::Call(link_, &IController::ForceInit);
        if (Ask(kNext).reply != kNextAnswer) com::Raise(E_FAIL);
        return Reached("Send after a silent start-up, offline", ms, kReplyTimeout);
    }

    sim::ControllerBox& box_;
    const com::Ptr<IController>& link_;
    double exchange_ = 0.0;
};

// The spectrograph answers a position query with its acknowledgement and then the position line.
bool CutPositionLine(sim::JobinYvon& spectrograph) {
    using I = IJobinYvonController;
    const auto controller = com::Create<JobinYvonController, I>();
    if (!com::Call(controller, &I::Init) ||
        !com::Call(controller, &I::SetSlit, kSlit, kSlitPosition))
        com::Raise(E_FAIL);
    const double position = com::Call(controller, &I::GetSlit, kSlit);
    const auto query = [&] {
        const Clock::time_point start = Clock::now();
        const double read = com::Call(controller, &I::GetSlit, kSlit);
        return std::pair(MillisecondsSince(start), read);
    };
    std::vector<double> times;
    for (int i = 0; i < kCleanExchanges; ++i) times.push_back(query().first);
    const double clean = Median(times);

    spectrograph.CutNextPosition(kPositionRestLateBy);
    query();
    const Clock::time_point start = Clock::now();
    const auto [ms, read] = query();
    const double owed = std::max(0.0, MillisecondsUntil(start, spectrograph.LateBytesDue()));
    const bool reached =
        Reached("Next slit query after a cut, rest 6 s late", ms, owed + kQuiet + clean);
    return Own(text::Format("%g", read), text::Format("%g", position)) && reached;
}

}  // namespace

bool LineFaults(sim::SimulatedStation& station, const com::Ptr<IController>& link) {
    std::puts("The faults on the lines take one or two minutes, more when the links wait");
    const bool controller = FaultBench(station.box, link).Run();
    return CutPositionLine(station.jobinYvon) && controller;
}

}  // namespace bench
