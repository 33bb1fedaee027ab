#include "clib/cmd_line_parser.h"

#include "clib/text.h"
#include "tests/support/fixture.h"

namespace {

constexpr CMD_ENTRY kTable[] = {
    {"Send", "si", 0},  {"Abort", "", 2},       {"Mixed", "Bf", 3},
    {"Broken", "x", 4}, {nullptr, nullptr, -1}, {"Hidden", "", 5},
};

std::string Parsed(const std::string& line) {
    const std::optional<ScriptCommand> command = ParseScriptCommand(line, kTable);
    if (!command) return "none";
    std::string result = std::to_string(command->id);
    for (const CCmdArg& argument : command->arguments) {
        result += text::Format(" [%s|%d|%d|%g]", argument.textValue.c_str(), argument.intValue,
                               argument.boolValue, argument.doubleValue);
    }
    return result;
}

TEST(CmdLineParser, ReadsOneArgumentForEachLetter) {
    const std::pair<const char*, const char*> cases[] = {
        {"\t sEND   X   5 more\r\n", "0 [X|0|0|0] [|5|0|0]"},
        {"Mixed -2 1.5e1", "3 [|0|1|0] [|0|0|15]"},
        {"abort now", "2"},
        // The last token stands in for what is missing.
        {"Send 12", "0 [12|0|0|0] [|12|0|0]"},
        {"Send", "0 [Send|0|0|0] [|0|0|0]"},
        {"Send \"A  B\" 5", "0 [A  B|0|0|0] [|5|0|0]"},
        {"Send \"AB\"7", "0 [AB|0|0|0] [|7|0|0]"},
        {"Send X \"5", "0 [X|0|0|0] [|5|0|0]"},
        {"Send \"A B", "none"},
        {"Send \"AB\"", "none"},
        {"", "none"},
        {"Sen X 5", "none"},
        {"Broken 1", "none"},
        {"Hidden", "none"},
    };
    for (const auto& [line, expected] : cases) EXPECT_EQ(Parsed(line), expected) << line;
}

}  // namespace
