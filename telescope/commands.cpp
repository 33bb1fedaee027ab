#include "telescope/commands.h"

#include "clib/cmd_line_parser.h"

namespace {

enum CommandId { kMove, kHome };

constexpr CMD_ENTRY TelescopeCommands[] = {
    {"Move", "s", kMove},
    {"Home", "", kHome},
    {nullptr, nullptr, CCmdLineParser::kNoCommand},
};

}  // namespace

bool IsTelescopeCommand(const std::string& line) {
    return ParseScriptCommand(line, TelescopeCommands).has_value();
}

bool RunTelescopeCommand(CTele& tele, const std::string& line) {
    const std::optional<ScriptCommand> command = ParseScriptCommand(line, TelescopeCommands);
    if (!command) return false;
    return command->id == kMove ? tele.Move(command->arguments[0].textValue) : tele.Home();
}
