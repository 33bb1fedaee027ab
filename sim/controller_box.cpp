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

void ControllerBox::OnBytes(std::string_view bytes) {
    std::string output;
    for (const char byte : bytes) {
        output += byte;
        if (byte == '\r') {
            output += Answer(std::exchange(line_, {}));
        } else {
            line_ += byte;
        }
    }
    bytesSent_ += output.size();
    end_.Write(output);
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
