#include "sim/controller_box.h"

#include <map>
#include <sstream>

#include "clib/text.h"
#include "sim/stand_in.h"

namespace sim {
namespace {

// Nobody takes the commands of a long run, which must not grow without end.
constexpr size_t kMaxCommandsKept = 4096;

BoxCommand Split(const std::string& line) {
    std::istringstream words(line);
    BoxCommand command;
    words >> command.word;
    command.word = text::Lower(command.word);
    for (std::string argument; words >> argument;) command.arguments.push_back(argument);
    return command;
}

std::string AnswerOfIdleBox(const std::string& word) {
    static const std::map<std::string, std::string> kAnswers{
        {"sbau", ""},
        {"scts", ""},
        {"stop", ""},
        {"halt", "OK\r"},
        {"xsta", "State=Idle\rOK\r"},
        {"xstx", "Status=Idle\r"},
        {"xstp", "Stopped\r"},
    };
    const auto found = kAnswers.find(word);
    return found != kAnswers.end() ? found->second : "?CMD\r";
}

}  // namespace

ControllerBox::ControllerBox(std::vector<BoxUnit*> units)
    : units_(std::move(units)),
      end_(Cable::kController, [this](std::string_view bytes) { OnBytes(bytes); }) {}

std::vector<std::string> ControllerBox::TakeCommands() {
    const std::lock_guard lock(StateMutex());
    return std::exchange(commands_, {});
}

void ControllerBox::Fault(LineFault fault) {
    const std::lock_guard lock(StateMutex());
    fault_ = fault;
}

void ControllerBox::FallSilent(bool silent) {
    const std::lock_guard lock(StateMutex());
    silent_ = silent;
    line_.clear();
}

void ControllerBox::OnBytes(std::string_view bytes) {
    const std::string output = Respond(bytes);
    bytesSent_ += output.size();
    end_.Write(output);
    // Only now, or what goes out at once would wait behind it.
    const LateBytes later = TakeLater();
    if (later.bytes.empty()) return;
    bytesSent_ += later.bytes.size();
    end_.WriteLater(later);
}

LateBytes ControllerBox::TakeLater() {
    const std::lock_guard lock(StateMutex());
    return std::exchange(later_, {});
}

// A line that is to meet a fault is echoed only once it is whole, so that its echo can go wrong.
std::string ControllerBox::Respond(std::string_view bytes) {
    const std::lock_guard lock(StateMutex());
    if (silent_) return "";
    std::string output;
    for (const char byte : bytes) {
        const bool faulted = fault_.kind != LineFault::Kind::kNone;
        if (!faulted) output += byte;  // the echo, as each byte comes
        if (byte != '\r') {
            line_ += byte;
            continue;
        }
        const std::string line = std::exchange(line_, {});
        if (!faulted) {
            output += Answer(line);
        } else if (text::Trim(line).empty()) {
            output += line + byte;  // it asks nothing, so it is not the command meant
        } else {
            output += Mishandle(line, std::exchange(fault_, {}));
        }
    }
    return output;
}

// What goes out at once; a late part is left in `later_`.
std::string ControllerBox::Mishandle(const std::string& line, LineFault fault) {
    std::string echo = line + '\r';
    const std::string reply = Answer(line);
    switch (fault.kind) {
        case LineFault::Kind::kUnanswered:
            return "";
        case LineFault::Kind::kSilentReply:
            return echo;
        case LineFault::Kind::kCutReply:
            later_ = {reply.substr(reply.size() / 2), fault.late};
            return echo + reply.substr(0, reply.size() / 2);
        case LineFault::Kind::kWrongEcho:
            echo.front() ^= 1;
            return echo + reply;
        case LineFault::Kind::kLateAnswer:
            later_ = {echo + reply, fault.late};
            return "";
        case LineFault::Kind::kNone:
            break;
    }
    return echo + reply;
}

std::string ControllerBox::Answer(const std::string& line) {
    const BoxCommand command = Split(line);
    if (command.word.empty()) return "";

    const std::lock_guard lock(StateMutex());
    if (commands_.size() == kMaxCommandsKept) commands_.erase(commands_.begin());
    commands_.push_back(line);
    for (BoxUnit* unit : units_) {
        if (const std::optional<std::string> answer = unit->Answer(command)) return *answer;
    }
    return AnswerOfIdleBox(command.word);
}

}  // namespace sim
