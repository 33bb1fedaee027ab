#include "sim/jobin_yvon.h"

#include <sstream>
#include <vector>

#include "clib/number.h"
#include "clib/text.h"
#include "sim/stand_in.h"

namespace sim {
namespace {

constexpr char kAcknowledged[] = "o";
constexpr char kRefused[] = "b";

// Nobody takes the input of a long run, which must not grow without end.
constexpr size_t kMaxInputKept = 65536;

std::string Printable(char byte) {
    if (byte >= ' ' && byte <= '~') return {byte};
    return text::Format("<%02X>", static_cast<unsigned char>(byte));
}

// The numbers after the command's letter; none when one of them is no number.
std::vector<int> ArgumentsOf(const std::string& line) {
    std::istringstream fields(line.substr(1));
    std::vector<int> arguments;
    for (std::string field; std::getline(fields, field, ',');) {
        const std::optional<int> argument = number::WholeInt(field);
        if (!argument) return {};
        arguments.push_back(*argument);
    }
    return arguments;
}

std::string PositionReply(int steps) {
    return text::Format("%s%d\r", kAcknowledged, steps);
}

std::string PollReply(bool& busy) {
    return std::string(kAcknowledged) + (std::exchange(busy, false) ? 'q' : 'z');
}

}  // namespace

JobinYvon::JobinYvon()
    : end_(Cable::kSpectrograph, [this](std::string_view bytes) { OnBytes(bytes); }) {}

std::string JobinYvon::TakeInput() {
    const std::lock_guard lock(StateMutex());
    return std::exchange(input_, {});
}

void JobinYvon::CutNextPosition(std::chrono::milliseconds late) {
    const std::lock_guard lock(StateMutex());
    cutLate_ = late;
}

void JobinYvon::OnBytes(std::string_view bytes) {
    std::string output;
    for (const char byte : bytes) output += Answer(byte);
    end_.Write(output);
    // Only now, or what goes out at once would wait behind it.
    const std::lock_guard lock(StateMutex());
    if (!later_.bytes.empty()) end_.WriteLater(std::exchange(later_, {}));
}

std::string JobinYvon::Answer(char byte) {
    const std::lock_guard lock(StateMutex());
    if (input_.size() < kMaxInputKept) input_ += Printable(byte);
    return state_ == State::kCommandMode ? AnswerInCommandMode(byte) : AnswerBeforeStart(byte);
}

std::string JobinYvon::AnswerBeforeStart(char byte) {
    if (state_ != State::kAwaitingStart) {
        if (byte == ' ') {
            state_ = State::kGreeted;
            return "*Simulated spectrograph\r";
        }
        if (byte != '\xF7' || state_ != State::kGreeted) return "";
        state_ = State::kAwaitingStart;
        return "=";
    }
    if (byte == ' ') return "B";
    if (byte != '\0') {
        line_ += byte;
        return "";
    }
    if (std::exchange(line_, {}) != "O2000") return kRefused;
    state_ = State::kCommandMode;
    return "*";
}

std::string JobinYvon::AnswerInCommandMode(char byte) {
    if (line_.empty()) {
        switch (byte) {
            case ' ':
                return "F";
            case 'A':
                return kAcknowledged;
            case 'E':
                return PollReply(motorBusy_);
            case 'l':
                return PollReply(gratingBusy_);
            case '\r':
                return kRefused;
        }
    }
    if (byte == '\r') return Execute(std::exchange(line_, {}));
    line_ += byte;
    return "";
}

std::string JobinYvon::Execute(const std::string& line) {
    const char letter = line.front();
    const std::vector<int> arguments = ArgumentsOf(line);
    const size_t count = arguments.size();
    if (count == 0 || arguments[0] != 0) return kRefused;

    if (letter == 'H' && count == 1) return Position(wavelengthSteps_);
    if (letter == 'j' && count == 2) return Position(slitSteps_[arguments[1]]);
    if (letter == 'F' && count == 2) return Move(wavelengthSteps_, arguments[1]);
    if (letter == 'k' && count == 3) return Move(slitSteps_[arguments[1]], arguments[2]);
    if ((letter == 'a' || letter == 'b') && (count == 1 || count == 4)) {
        gratingBusy_ = true;
        return kAcknowledged;
    }
    return kRefused;
}

std::string JobinYvon::Position(int steps) {
    const std::string reply = PositionReply(steps);
    if (cutLate_.count() == 0) return reply;
    constexpr size_t kAtOnce = 2;  // the acknowledgement and the first digit
    later_ = {reply.substr(kAtOnce), std::exchange(cutLate_, {})};
    return reply.substr(0, kAtOnce);
}

std::string JobinYvon::Move(int& position, int steps) {
    const std::optional<int> target = number::ToInt(static_cast<double>(position) + steps);
    if (!target) return kRefused;
    position = *target;
    motorBusy_ = true;
    return kAcknowledged;
}

}  // namespace sim
