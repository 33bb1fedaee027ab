#include "pid/regulator.h"

#include <algorithm>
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

constexpr std::string_view kStatusTag = "Stat  =";
constexpr std::string_view kOn = "Enabled";
constexpr std::string_view kClosingLine = "OK";

// What the lines of a report told. A value that the box leaves out counts as 0.
struct Report {
    std::array<std::optional<double>, kFields> values;
    std::optional<bool> on;
};

// The box's word for a regulator's state: letters alone. Only "Enabled" is known, and any other
// word means off; a word with another byte in it came damaged.
bool IsStateWord(std::string_view word) {
    return !word.empty() && std::ranges::all_of(word, [](char character) {
        return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z');
    });
}

// One line of a report into what it tells; false when the line is none that the box writes: a
// damaged figure read up to its damage, or a damaged status word read as "off", would pass for
// what the box reported. As everywhere in the report, the first of two alike counts.
bool ReadLine(std::string_view line, Report& report) {
    if (line.empty() || text::EqualsNoCase(line, kClosingLine)) return true;
    if (line.starts_with(kStatusTag)) {
        const std::string word = text::Trim(line.substr(kStatusTag.size()));
        if (!IsStateWord(word)) return false;
        if (!report.on) report.on = word == kOn;
        return true;
    }
    for (size_t field = 0; field < kFields; ++field) {
        if (!line.starts_with(kTags[field])) continue;
        const std::optional<double> value =
            number::AnsweredDouble(line.substr(kTags[field].size()));
        if (!value) return false;
        if (!report.values[field]) report.values[field] = value;
        return true;
    }
    return false;
}

// The box ends each line with a carriage return; the link joins them with line feeds.
std::optional<Report> ReadReport(std::string_view reply) {
    if (text::Trim(reply).empty()) return std::nullopt;
    Report report;
    while (!reply.empty()) {
        const size_t end = std::min(reply.find_first_of("\r\n"), reply.size());
        if (!ReadLine(text::Trim(reply.substr(0, end)), report)) return std::nullopt;
        reply.remove_prefix(std::min(end + 1, reply.size()));
    }
    return report;
}

}  // namespace

std::optional<RegulatorState> ParseRegulatorState(std::string_view reply) {
    const std::optional<Report> report = ReadReport(reply);
    if (!report) return std::nullopt;
    const auto value = [&](Field field) { return report->values[field].value_or(0.0); };
    // The box keeps these two in integers, so one that does not fit came damaged.
    const std::optional<int> adcChannel = number::ToInt(value(kAdcChannel));
    const std::optional<int> sampleTime =
        number::ToInt(std::trunc(value(kSampleTime)) * kSampleTimeStep);
    if (!adcChannel || !sampleTime) return std::nullopt;
    return RegulatorState{
        .adcChannel = *adcChannel,
        .actualTemperature = value(kActual),
        .values{
            .on = report->on.value_or(false),
            .setTemperature = value(kSet),
            .sampleTime = *sampleTime,
            .q0 = value(kQ0),
            .q1 = value(kQ1),
            .q2 = value(kQ2),
        },
    };
}
