// The stand-in settings store keeps its values in the INI file that KORVEX_SETTINGS names.
// Sections and keys are matched in any letter case; a value is all that follows the '='.
#pragma once

#include <optional>
#include <string>

#include "sim/api.h"

namespace sim {

// These go straight to the file and leave no trace in the journal.
SIM_API std::optional<std::string> ReadSetting(const std::string& section, const std::string& key);
SIM_API bool WriteSetting(const std::string& section, const std::string& key,
                          const std::string& value);

}  // namespace sim
