#include "scan/replies.h"

#include <climits>

#include "clib/number.h"
#include "clib/text.h"

namespace {

std::string_view After(std::string_view reply, std::string_view tag) {
    const size_t start = reply.find(tag);
    return start == std::string_view::npos ? "" : reply.substr(start + tag.size());
}

std::string_view FirstField(std::string_view fields) {
    for (const char separator : {';', '\n', '\r'}) {
        const size_t end = fields.find(separator);
        if (end != std::string_view::npos) return fields.substr(0, end);
    }
    return fields;
}

}  // namespace

std::optional<int> ParseTagInt(std::string_view reply, std::string_view tag) {
    const std::string_view field = FirstField(After(reply, tag));
    const int value = number::LeadingInt(field);
    if (field.empty() || value == INT_MAX) return std::nullopt;
    return value;
}

double ParseTagDouble(std::string_view reply, std::string_view tag) {
    return number::LeadingDouble(After(reply, tag));
}

DetectorStatus ParseStatus(std::string_view reply) {
    return {.scanning = text::Contains(text::Lower(reply), "status=scan"),
            .exposureTime = ParseTagInt(reply, "ActExpT="),
            .validScans = ParseTagInt(reply, "ValidSc="),
            .channels = ParseTagInt(reply, "PDZch="),
            .integratorCount = ParseTagInt(reply, "Intgr=")};
}
