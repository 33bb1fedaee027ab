// The text commands of ZephPort.Test and ZephPort.Dispatch.
#pragma once

#include "port/controler_port.h"

bool IsPortCommand(const std::string& line);

// False when the line is no command or the bit could not be switched.
bool RunPortCommand(CControlerPort& port, const std::string& line);
