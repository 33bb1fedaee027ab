#pragma once

#include "clib/com/server.h"

namespace com {

// Both raise when the registry refuses a change.
void Register(const Server& server);
void Unregister(const Server& server);

}  // namespace com
