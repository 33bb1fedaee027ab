#include "port/commands.h"

#include "clib/cmd_line_parser.h"
#include "clib/text.h"

namespace {

enum CommandId { kSet, kClear };

constexpr CMD_ENTRY PortCommands[] = {
    {"Set", "i", kSet},
    {"Clear", "i", kClear},
    {nullptr, nullptr, CCmdLineParser::kNoCommand},
};

std::optional<ScriptCommand> Parse(const std::string& line) {
    // The parser would take a lone command word for its own argument, and so switch output 0.
    if (!text::Contains(text::Trim(line), " ")) return std::nullopt;
    return ParseScriptCommand(line, PortCommands);
}

}  // namespace

bool IsPortCommand(const std::string& line) {
    return Parse(line).has_value();
}

bool RunPortCommand(CControlerPort& port, const std::string& line) {
    const std::optional<ScriptCommand> command = Parse(line);
    if (!command) return false;
    const int bit = command->arguments[0].intValue;
    return command->id == kSet ? port.BitOn(bit) : port.BitOff(bit);
}
