#pragma once

#include <windows.h>

#include <optional>
#include <string>

// The platform's folder browser. Gives the path, or nothing after a cancel or for a folder that is
// not in the file system.
std::optional<std::string> ChooseFolder(HWND owner);
