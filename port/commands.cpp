#include "port/commands.h"

#include "clib/cmd_line_parser.h"
#include "clib/number.h"

namespace {

enum CommandId { kSet, kClear };

// The bit number is taken as text, so that one that is no number can be refused.
constexpr CMD_ENTRY PortCommands[] = {
    {"Set", "s", kSet},
    {"Clear", "s", kClear},
    {nullptr, nullptr, CCmdLineParser::kNoCommand},
};

struct PortCommand {
    CommandId id;
    int bit;
};

constexpr bool IsDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

// Only an optional sign followed by a digit is a bit number. Anything else would read as 0 and
// switch output 0; that includes a lone command word, which the parser repeats for its argument.
std::optional<int> BitNumber(const std::string& argument) {
    const size_t first = argument.starts_with('+') || argument.starts_with('-') ? 1 : 0;
    if (first >= argument.size() || !IsDecimalDigit(argument[first])) return std::nullopt;
    return number::LeadingInt(argument);
}

std::optional<PortCommand> Parse(const std::string& line) {
    const std::optional<ScriptCommand> command = ParseScriptCommand(line, PortCommands);
    if (!command) return std::nullopt;
    const std::optional<int> bit = BitNumber(command->arguments[0].textValue);
    if (!bit) return std::nullopt;
    return PortCommand{static_cast<CommandId>(command->id), *bit};
}

}  // namespace

bool IsPortCommand(const std::string& line) {
    return Parse(line).has_value();
}

bool RunPortCommand(CControlerPort& port, const std::string& line) {
    const std::optional<PortCommand> command = Parse(line);
    if (!command) return false;
    return command->id == kSet ? port.BitOn(command->bit) : port.BitOff(command->bit);
}
