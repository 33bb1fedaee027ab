// Reading the detector's text replies, such as "Status=Idle;ActExpT=100;ValidSc=3;PDZch=1024".
//
// A tag's field runs to the next ";", or else to the end of its line. It holds one number, with
// its sign and white space around it, and perhaps a text of the detector's own after a blank, or
// nothing; a byte stuck to the number means that the reply came damaged, and then it tells no
// figure at all.
#pragma once

#include <optional>
#include <string_view>

// What a tag of a reply holds.
struct TagValue {
    // Nothing for a missing tag, an empty field, a damaged field, and a number that is too large
    // to be meant.
    std::optional<int> value;
    bool damaged = false;
};

TagValue ParseTagInt(std::string_view reply, std::string_view tag);

// Nothing for a missing tag, an empty field and a damaged one.
std::optional<double> ParseTagDouble(std::string_view reply, std::string_view tag);

struct DetectorStatus {
    bool scanning = false;
    std::optional<int> exposureTime;  // in ms; after an integration, that of all scans together
    std::optional<int> validScans;
    std::optional<int> channels;
};

// Nothing when a field of the status came damaged, so that no part of it is taken.
std::optional<DetectorStatus> ParseStatus(std::string_view reply);
