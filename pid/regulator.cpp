#include "pid/regulator.h"

#include <algorithm>
#include <cmath>

#include "clib/number.h"
#include "clib/text.h"

namespace {

// The box takes the sample time in ms, but reports it in these steps.
constexpr int kSampleTimeStep = 10;

constexpr std::string_view kAdcChannelTag = "ADC ch=";
constexpr std::string_view kSetTag = "set   =";
constexpr std::string_view kActualTag = "act   =";
constexpr std::string_view kQ0Tag = "q0    =";
constexpr std::string_view kQ1Tag = "q1    =";
constexpr std::string_view kQ2Tag = "q2    =";
constexpr std::string_view kSampleTimeTag = "TSamp =";
constexpr std::string_view kValueTags[] = {
    kAdcChannelTag, kSetTag, kActualTag, kQ0Tag, kQ1Tag, kQ2Tag, kSampleTimeTag,
};

// A reply without any value, such as an "OK" or a bare state line, is no report: read as one,
// it would give a regulator at 0 °C with no coefficients.
bool HoldsAValue(std::string_view reply) {
    return std::ranges::any_of(kValueTags, [&](std::string_view tag) {
        return reply.find(tag) != std::string_view::npos;
    });
}

double ParseTagDouble(std::string_view reply, std::string_view tag) {
    const size_t start = reply.find(tag);
    if (start == std::string_view::npos) return 0.0;
    const std::string_view rest = reply.substr(start + tag.size());
    const char lineEnd = text::Contains(rest, "\n") ? '\n' : '\r';
    return number::LeadingDouble(rest.substr(0, rest.find(lineEnd)));
}

}  // namespace

std::optional<RegulatorState> ParseRegulatorState(std::string_view reply) {
    if (!HoldsAValue(reply)) return std::nullopt;
    const double sampleSteps = std::trunc(ParseTagDouble(reply, kSampleTimeTag));
    return RegulatorState{
        .adcChannel = number::ClampToInt(ParseTagDouble(reply, kAdcChannelTag)),
        .actualTemperature = ParseTagDouble(reply, kActualTag),
        .values{
            .on = text::Contains(reply, "Stat  = Enabled"),
            .setTemperature = ParseTagDouble(reply, kSetTag),
            .sampleTime = number::ClampToInt(sampleSteps * kSampleTimeStep),
            .q0 = ParseTagDouble(reply, kQ0Tag),
            .q1 = ParseTagDouble(reply, kQ1Tag),
            .q2 = ParseTagDouble(reply, kQ2Tag),
        },
    };
}
