#include "controller/commands.h"

#include "clib/cmd_line_parser.h"

namespace {

enum CommandId { kSend, kSendWaitReply, kAbortScan, kWaitReady, kSetProtocol };

constexpr CMD_ENTRY ControllerCommands[] = {
    {"Send", "si", kSend},
    {"SendWaitReply", "si", kSendWaitReply},
    {"AbortScan", "", kAbortScan},
    {"WaitReady", "", kWaitReady},
    {"SetProtocol", "i", kSetProtocol},
    {nullptr, nullptr, CCmdLineParser::kNoCommand},
};

}  // namespace

bool IsControllerCommand(const std::string& line) {
    return ParseScriptCommand(line, ControllerCommands).has_value();
}

bool RunControllerCommand(CControllerCom& link, const std::string& line) {
    const std::optional<ScriptCommand> command = ParseScriptCommand(line, ControllerCommands);
    if (!command) return false;
    const CCmdArgList& arguments = command->arguments;
    switch (command->id) {
        case kSend:
            link.Send(arguments[0].textValue, true);
            break;
        case kSendWaitReply:
            link.SendWaitReply(arguments[0].textValue, arguments[1].intValue);
            break;
        case kAbortScan:
            link.AbortScan();
            break;
        case kWaitReady:
            link.WaitReady();
            break;
        case kSetProtocol:  // there is only one
            break;
    }
    return true;
}
