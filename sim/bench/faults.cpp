#include "sim/bench/faults.h"

#include <algorithm>
#include <cstdio>

#include "clib/com/call.h"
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
        return Reached(what, next.ms, owed(start) + kQuiet + exchange_) && Answered(next.reply);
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
        Clock::time_point start = Clock::now();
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

    bool Answered(const std::string& reply) const {
        if (reply == kNextAnswer) return true;
        std::printf("    which gave \"%s\" for the box's \"%s\"\n", reply.c_str(), kNextAnswer);
        return false;
    }

    // A wait may exceed its floor by half a second or by a fifth, whichever is more. Half a second
    // is room for the scheduler and Wine's timers, and less than the one time-out that a needless
    // wait would add to a short floor; a fifth of the window's floor still catches a second
    // window.
    static bool Reached(const char* what, double ms, double floor) {
        constexpr double kShare = 1.2;
        constexpr double kAllowance = 500.0;  // ms
        return Report(what, ms, floor, "ms", std::max(kShare, (floor + kAllowance) / floor));
    }

    sim::ControllerBox& box_;
    const com::Ptr<IController>& link_;
    double exchange_ = 0.0;
};

}  // namespace

bool LineFaults(sim::ControllerBox& box, const com::Ptr<IController>& link) {
    std::puts("The faults on the controller's line take about a minute, more when the link waits");
    return FaultBench(box, link).Run();
}

}  // namespace bench
