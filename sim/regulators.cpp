#include "sim/regulators.h"

#include <map>

#include "clib/number.h"
#include "clib/text.h"

namespace sim {
namespace {

constexpr double kRoomTemperature = 21.5;
constexpr int kSampleTimeStep = 10;  // ms

}  // namespace

std::optional<std::string> Regulators::Answer(const BoxCommand& command) {
    static const std::map<std::string, size_t> kArgumentCounts{
        {"spon", 1}, {"spof", 1}, {"spic", 4}, {"strq", 2}, {"spts", 2}, {"xpid", 1},
    };
    const auto known = kArgumentCounts.find(command.word);
    if (known == kArgumentCounts.end()) return std::nullopt;

    const int number = number::WholeInt(command.Argument(0)).value_or(-1);
    if (command.arguments.size() != known->second || number < 0 || number >= std::ssize(loops_)) {
        return "ERR\r";
    }
    if (command.word == "xpid") return loops_[number].Report(number) + "OK\r";
    loops_[number].Apply(command);
    return "OK\r";
}

void Regulators::Loop::Apply(const BoxCommand& command) {
    const auto value = [&](size_t index) { return number::LeadingDouble(command.Argument(index)); };
    if (command.word == "spic") {
        q = {value(1), value(2), value(3)};
    } else if (command.word == "strq") {
        setTemperature = value(1);
    } else if (command.word == "spts") {
        sampleTime = number::ClampToInt(value(1));
    } else {
        on = command.word == "spon";
    }
}

std::string Regulators::Loop::Report(int number) const {
    return text::Format("Stat  = %s\rADC ch= %d\r", on ? "Enabled" : "Disabled", number) +
           text::Format("set   = %g\ract   = %g\r", setTemperature,
                        on ? setTemperature : kRoomTemperature) +
           text::Format("q0    = %g\rq1    = %g\rq2    = %g\r", q[0], q[1], q[2]) +
           text::Format("TSamp = %d\r", sampleTime / kSampleTimeStep);
}

}  // namespace sim
