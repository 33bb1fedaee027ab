// The text commands of Telescope.Test and Telescope.Dispatch.
#pragma once

#include "telescope/tele.h"

bool IsTelescopeCommand(const std::string& line);

// False when the line is no command or its move fails.
bool RunTelescopeCommand(CTele& tele, const std::string& line);
