#include "scan/replies.h"

#include <climits>

#include "clib/number.h"
#include "clib/text.h"

namespace {

// Nothing when the tag is missing.
std::optional<std::string_view> After(std::string_view reply, std::string_view tag) {
    const size_t start = reply.find(tag);
    if (start == std::string_view::npos) return std::nullopt;
    return reply.substr(start + tag.size());
}

std::string_view FirstField(std::string_view fields) {
    for (const char separator : {';', '\n', '\r'}) {
        const size_t end = fields.find(separator);
        if (end != std::string_view::npos) return fields.substr(0, end);
    }
    return fields;
}

// Nothing when the tag is missing or its field holds no more than white space.
std::optional<std::string_view> FieldOf(std::string_view reply, std::string_view tag) {
    const std::optional<std::string_view> rest = After(reply, tag);
    if (!rest) return std::nullopt;
    const std::string_view field = FirstField(*rest);
    if (text::Trim(field).empty()) return std::nullopt;
    return field;
}

}  // namespace

TagValue ParseTagInt(std::string_view reply, std::string_view tag) {
    const std::optional<std::string_view> field = FieldOf(reply, tag);
    if (!field) return {};
    // The detector's numbers are 32-bit, so one that does not fit came damaged as well.
    const std::optional<int> value = number::AnsweredInt(*field);
    if (!value) return {.damaged = true};
    // The largest int stands for a value that is absent, so no detector means it.
    if (*value == INT_MAX) return {};
    return {.value = value};
}

std::optional<double> ParseTagDouble(std::string_view reply, std::string_view tag) {
    const std::optional<std::string_view> field = FieldOf(reply, tag);
    return field ? number::AnsweredDouble(*field) : std::nullopt;
}

std::optional<DetectorStatus> ParseStatus(std::string_view reply) {
    const TagValue exposureTime = ParseTagInt(reply, "ActExpT=");
    const TagValue validScans = ParseTagInt(reply, "ValidSc=");
    const TagValue channels = ParseTagInt(reply, "PDZch=");
    if (exposureTime.damaged || validScans.damaged || channels.damaged) return std::nullopt;
    return DetectorStatus{.scanning = text::Contains(text::Lower(reply), "status=scan"),
                          .exposureTime = exposureTime.value,
                          .validScans = validScans.value,
                          .channels = channels.value};
}
