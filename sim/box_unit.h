#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sim {

// One command line that the box has received, split at its blanks.
struct BoxCommand {
    std::string word;  // in lower case
    std::vector<std::string> arguments;

    // The empty text for an argument that is missing.
    std::string Argument(size_t index) const {
        return index < arguments.size() ? arguments[index] : "";
    }
};

// A part of the controller box that serves some of its commands. It is called with StateMutex held.
class BoxUnit {
public:
    virtual ~BoxUnit() = default;

    // The bytes that follow the echo, each line ending in CR; nothing for another unit's command.
    virtual std::optional<std::string> Answer(const BoxCommand& command) = 0;
};

}  // namespace sim
