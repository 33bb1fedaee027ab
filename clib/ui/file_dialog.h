#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace ui {

struct FileQuestion {
    bool save = false;
    std::string filter;  // pairs of a description and a pattern, each part closed by '|'
    std::string defaultExtension;
    std::string initialName;
};

// The platform's file dialog. Gives the full path, or nothing after a cancel.
std::optional<std::string> ChooseFile(HWND owner, const FileQuestion& question);

}  // namespace ui
