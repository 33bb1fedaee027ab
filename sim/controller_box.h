#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "sim/box_unit.h"
#include "sim/cable.h"

namespace sim {

// How the box mishandles one command line, so that a run can see what the link makes of it. The
// box still carries the command out; only what it sends back goes wrong.
struct LineFault {
    enum class Kind {
        kNone,
        kUnanswered,   // sends nothing back
        kSilentReply,  // echoes the command and then says nothing
        kCutReply,     // echoes it and sends the first half of its reply; the rest follows `late`
        kWrongEcho,    // garbles one byte of the echo and then replies as usual
        kLateAnswer,   // sends the echo and the reply together, `late` after the command came
    };
    Kind kind = Kind::kNone;
    std::chrono::milliseconds late{};
};

// The simulated controller box: it echoes every byte and answers each line that ends in CR. It
// serves the link's own commands itself and hands the others to its units.
class SIM_API ControllerBox {
public:
    // The units outlive the box.
    explicit ControllerBox(std::vector<BoxUnit*> units);

    void Pace(int baud) { end_.Pace(baud); }
    size_t BytesSent() const { return bytesSent_; }

    // The lines received since the last call, empty ones left out.
    std::vector<std::string> TakeCommands();

    // The next command line meets the fault; those after it are answered as usual, though only
    // after a late part that is still to come, as a box that answers in order does.
    void Fault(LineFault fault);
    // While silent the box takes in nothing and sends nothing, as one that has lost its power.
    void FallSilent(bool silent);
    // When the late part of the last faulted answer went out, or is to go out.
    std::chrono::steady_clock::time_point LateBytesDue() const { return end_.LateDue(); }

private:
    void OnBytes(std::string_view bytes);
    std::string Respond(std::string_view bytes);
    std::string Answer(const std::string& line);
    std::string Mishandle(const std::string& line, LineFault fault);
    LateBytes TakeLater();

    std::vector<BoxUnit*> units_;
    std::string line_;
    std::vector<std::string> commands_;
    std::atomic<size_t> bytesSent_ = 0;
    LineFault fault_;
    LateBytes later_;
    bool silent_ = false;
    DeviceEnd end_;
};

}  // namespace sim
