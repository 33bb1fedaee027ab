#include "pid/regulator.h"

#include <cmath>

#include "clib/number.h"
#include "clib/text.h"

namespace {

// The box takes the sample time in ms, but reports it in these steps.
constexpr int kSampleTimeStep = 10;

double ParseTagDouble(std::string_view reply, std::string_view tag) {
    const size_t start = reply.find(tag);
    if (start == std::string_view::npos) return 0.0;
    const std::string_view rest = reply.substr(start + tag.size());
    const char lineEnd = text::Contains(rest, "\n") ? '\n' : '\r';
    return number::LeadingDouble(rest.substr(0, rest.find(lineEnd)));
}

}  // namespace

std::optional<RegulatorState> ParseRegulatorState(std::string_view reply) {
    if (reply.empty()) return std::nullopt;
    const double sampleSteps = std::trunc(ParseTagDouble(reply, "TSamp ="));
    return RegulatorState{
        .adcChannel = number::ClampToInt(ParseTagDouble(reply, "ADC ch=")),
        .actualTemperature = ParseTagDouble(reply, "act   ="),
        .values{
            .on = text::Contains(reply, "Stat  = Enabled"),
            .setTemperature = ParseTagDouble(reply, "set   ="),
            .sampleTime = number::ClampToInt(sampleSteps * kSampleTimeStep),
            .q0 = ParseTagDouble(reply, "q0    ="),
            .q1 = ParseTagDouble(reply, "q1    ="),
            .q2 = ParseTagDouble(reply, "q2    ="),
        },
    };
}
