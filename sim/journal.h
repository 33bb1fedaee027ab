// Lets a test see and disturb the calls on the stand-ins.
//
// A call is named "<Class>.<method>", such as "StepperServer.MoveAbsolute" or "Spectrum.put_Site";
// a creation is "<Class>.Create". In the journal its arguments follow:
// "StatusWindow.ShowText(Ready)", "StepperServer.MoveAbsolute(1, 200)".
#pragma once

#include <windows.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "sim/api.h"

namespace sim {

// Empties the journal and keeps it from now on. It is off at first, so that long runs do not grow.
SIM_API void StartJournal();
// Empties the journal and keeps no more, for a run that counts what the process holds.
SIM_API void StopJournal();

// The calls so far that begin with the prefix, without the prefix.
SIM_API std::vector<std::string> Calls(const std::string& prefix = "");

// Which of the coming calls of a name are meant.
struct When {
    int after = 0;  // this many pass first
    int times = INT_MAX;
};

// Each of these replaces what was asked for the same name before. A creation that fails with
// E_NOINTERFACE looks to its caller like a class that lacks the interface.
SIM_API void Fail(const std::string& call, HRESULT code = E_FAIL, When when = {});
// The call succeeds, does nothing, and gives 0 as its `ok` or `written`.
SIM_API void Refuse(const std::string& call, When when = {});
// Runs before the call does, on the caller's thread. The action must not throw.
SIM_API void Before(const std::string& call, std::function<void()> action, When when = {});
SIM_API void Restore(const std::string& call);

// For a stand-in in another library: enters a call, and gives false when it is to fail or be
// refused.
SIM_API bool Note(const std::string& call, const std::string& arguments);

// How many objects of a stand-in class exist.
SIM_API int LiveObjects(const std::string& className);

}  // namespace sim
