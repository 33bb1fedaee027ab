// Reading the detector's text replies, such as "Status=Idle;ActExpT=100;ValidSc=3;PDZch=1024".
#pragma once

#include <optional>
#include <string_view>

// Nothing for a missing tag, an empty field, and a number that is too large to be meant.
std::optional<int> ParseTagInt(std::string_view reply, std::string_view tag);

// 0 for a missing tag.
double ParseTagDouble(std::string_view reply, std::string_view tag);

struct DetectorStatus {
    bool scanning = false;
    std::optional<int> exposureTime;  // in ms; after an integration, that of all scans together
    std::optional<int> validScans;
    std::optional<int> channels;
    std::optional<int> integratorCount;
};

DetectorStatus ParseStatus(std::string_view reply);
