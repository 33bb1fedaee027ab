// The text commands of Controller.Test and Controller.Dispatch.
#pragma once

#include "controller/controller_com.h"

bool IsControllerCommand(const std::string& line);

// False when the line is no command.
bool RunControllerCommand(CControllerCom& link, const std::string& line);
