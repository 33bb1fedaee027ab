#pragma once

#include <string>
#include <vector>

namespace demo {

// Presses buttons of a dialog, writes its place on the screen into a file, and closes the dialog
// when someone has removed that file.
struct Pose {
    std::string signalFile;
    std::vector<int> buttons;
};

// Opens the dialog of a control and returns when the operator has closed it.
// False, after listing the names, for a name that is unknown.
bool ShowDialog(const std::string& name, const Pose& pose);

}  // namespace demo
