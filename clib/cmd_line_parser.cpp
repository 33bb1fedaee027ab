#include "clib/cmd_line_parser.h"

#include "clib/number.h"
#include "clib/text.h"

namespace {

const CMD_ENTRY* FindCommand(std::span<const CMD_ENTRY> table, const std::string& word) {
    for (const CMD_ENTRY& entry : table) {
        if (entry.name == nullptr) break;
        if (text::EqualsNoCase(entry.name, word)) return &entry;
    }
    return nullptr;
}

std::optional<std::string> NextArgument(std::string& line) {
    line.erase(0, line.find_first_not_of(' '));
    if (line.empty()) return std::nullopt;
    if (line.front() != '"') return CCmdLineParser::NextToken(line);

    const size_t closing = line.find('"', 1);
    const bool closed = closing != std::string::npos;
    std::string quoted = line.substr(1, closed ? closing - 1 : std::string::npos);
    line.erase(0, closed ? closing + 1 : std::string::npos);
    return quoted;
}

std::optional<CCmdArg> Convert(const std::string& token, char letter) {
    switch (letter) {
        case 'B':
            return CCmdArg{.boolValue = number::LeadingInt(token) != 0};
        case 'F':
            return CCmdArg{.doubleValue = number::LeadingDouble(token)};
        case 'I':
            return CCmdArg{.intValue = number::LeadingInt(token)};
        case 'S':
            return CCmdArg{.textValue = token};
        default:
            return std::nullopt;
    }
}

}  // namespace

int CCmdLineParser::Parse(std::string& line, std::span<const CMD_ENTRY> table,
                          std::optional<CCmdArgList>& arguments) {
    arguments.reset();
    const CMD_ENTRY* command = FindCommand(table, NextToken(line));
    if (command == nullptr) return kNoCommand;

    CCmdArgList parsed;
    for (const char letter : text::Upper(command->format)) {
        const std::optional<std::string> token = NextArgument(line);
        const std::optional<CCmdArg> argument = token ? Convert(*token, letter) : std::nullopt;
        if (!argument) return kNoCommand;
        parsed.push_back(*argument);
    }
    arguments = std::move(parsed);
    return command->id;
}

std::string CCmdLineParser::NextToken(std::string& rest, std::string_view separators) {
    rest.erase(0, rest.find_first_not_of(separators));
    const size_t end = rest.find_first_of(separators);
    if (end == std::string::npos) return rest;
    std::string token = rest.substr(0, end);
    rest.erase(0, end + 1);
    return token;
}

std::optional<ScriptCommand> ParseScriptCommand(std::string_view line,
                                                std::span<const CMD_ENTRY> table) {
    std::string rest = text::Trim(line);
    std::optional<CCmdArgList> arguments;
    const int id = CCmdLineParser::Parse(rest, table, arguments);
    if (!arguments) return std::nullopt;
    return ScriptCommand{id, std::move(*arguments)};
}
