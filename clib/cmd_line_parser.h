// The one-line script commands of Test and Dispatch: a command word and its typed arguments.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct CMD_ENTRY {
    const char* name;    // matched in any letter case; null ends the table
    const char* format;  // one letter per argument: B(ool), F(loat), I(nt) or S(tring)
    int id;
};

// Only the member that the argument's format letter names is set.
struct CCmdArg {
    int intValue = 0;
    bool boolValue = false;
    double doubleValue = 0.0;
    std::string textValue;
};

using CCmdArgList = std::vector<CCmdArg>;

class CCmdLineParser {
public:
    static constexpr int kNoCommand = -1;

    // Consumes the line. Gives the command's id and its arguments, or kNoCommand and none.
    static int Parse(std::string& line, std::span<const CMD_ENTRY> table,
                     std::optional<CCmdArgList>& arguments);

    // The last token stays in `rest` and so stands in for every missing argument, which
    // existing scripts rely on.
    static std::string NextToken(std::string& rest, std::string_view separators = " ");
};

struct ScriptCommand {
    int id;
    CCmdArgList arguments;
};

// Parses a line as a script hands it in, with white space around it.
std::optional<ScriptCommand> ParseScriptCommand(std::string_view line,
                                                std::span<const CMD_ENTRY> table);
