#include "pid/regulator.h"

#include <array>
#include <cmath>

#include "clib/number.h"
#include "clib/text.h"

namespace {

// The box takes the sample time in ms, but reports it in these steps.
constexpr int kSampleTimeStep = 10;

// The fields of a report, in the order of its tags.
enum Field { kAdcChannel, kSet, kActual, kQ0, kQ1, kQ2, kSampleTime, kFields };
constexpr std::array<std::string_view, kFields> kTags = {
    "ADC ch=", "set   =", "act   =", "q0    =", "q1    =", "q2    =", "TSamp =",
};

// The number behind a tag, up to the end of its line. Nothing when the tag is missing or the
// line holds anything but the number and white space: a damaged figure read up to its damage
// would pass for one that the box reported.
std::optional<double> ParseTagDouble(std::string_view reply, std::string_view tag) {
    const size_t start = reply.find(tag);
    if (start == std::string_view::npos) return std::nullopt;
    const std::string_view rest = reply.substr(start + tag.size());
    const char lineEnd = text::Contains(rest, "\n") ? '\n' : '\r';
    return number::WholeDouble(rest.substr(0, rest.find(lineEnd)));
}

std::optional<std::array<double, kFields>> ParseFields(std::string_view reply) {
    std::array<double, kFields> values{};
    for (size_t field = 0; field < kFields; ++field) {
        const std::optional<double> value = ParseTagDouble(reply, kTags[field]);
        if (!value) return std::nullopt;
        values[field] = *value;
    }
    return values;
}

}  // namespace

std::optional<RegulatorState> ParseRegulatorState(std::string_view reply) {
    const std::optional<std::array<double, kFields>> fields = ParseFields(reply);
    if (!fields) return std::nullopt;
    const auto& value = *fields;
    // The box keeps these two in integers, so one that does not fit came damaged.
    const std::optional<int> adcChannel = number::ToInt(value[kAdcChannel]);
    const std::optional<int> sampleTime =
        number::ToInt(std::trunc(value[kSampleTime]) * kSampleTimeStep);
    if (!adcChannel || !sampleTime) return std::nullopt;
    return RegulatorState{
        .adcChannel = *adcChannel,
        .actualTemperature = value[kActual],
        .values{
            .on = text::Contains(reply, "Stat  = Enabled"),
            .setTemperature = value[kSet],
            .sampleTime = *sampleTime,
            .q0 = value[kQ0],
            .q1 = value[kQ1],
            .q2 = value[kQ2],
        },
    };
}
