#pragma once

#include <map>
#include <string>

#include "sim/cable.h"

namespace sim {

// The simulated Jobin Yvon spectrograph, on a cable of its own. It has just been switched on, and
// so needs the whole handshake. After each move it answers the first poll with "busy".
class SIM_API JobinYvon {
public:
    JobinYvon();

    // The bytes received since the last call; those that cannot be printed as <hex>.
    std::string TakeInput();

    // The next position line goes out cut after its first digit, and its rest `late` after that.
    // What it answers meanwhile follows that rest, as from one that answers in order.
    void CutNextPosition(std::chrono::milliseconds late);
    std::chrono::steady_clock::time_point LateBytesDue() const { return end_.LateDue(); }

private:
    enum class State { kSwitchedOn, kGreeted, kAwaitingStart, kCommandMode };

    void OnBytes(std::string_view bytes);
    std::string Answer(char byte);
    std::string AnswerBeforeStart(char byte);
    std::string AnswerInCommandMode(char byte);
    std::string Execute(const std::string& line);
    std::string Move(int& position, int steps);
    std::string Position(int steps);

    State state_ = State::kSwitchedOn;
    std::string line_;
    std::string input_;
    int wavelengthSteps_ = 0;
    std::map<int, int> slitSteps_;
    bool motorBusy_ = false;
    bool gratingBusy_ = false;
    std::chrono::milliseconds cutLate_{};  // none when 0
    LateBytes later_;
    DeviceEnd end_;
};

}  // namespace sim
