#include "clib/ui/file_dialog.h"

#include <commdlg.h>

#include <algorithm>
#include <array>

namespace ui {

std::optional<std::string> ChooseFile(HWND owner, const FileQuestion& question) {
    // The platform reads pairs until it meets an empty part, also when a bar or a pattern is
    // missing.
    std::string filter = question.filter + "||";
    std::ranges::replace(filter, '|', '\0');

    // The platform adds the point itself.
    const std::string& given = question.defaultExtension;
    const std::string extension = given.substr(given.starts_with('.') ? 1 : 0);

    std::array<char, MAX_PATH> path{};
    question.initialName.copy(path.data(), path.size() - 1);

    OPENFILENAMEA request{
        .lStructSize = sizeof request,
        .hwndOwner = owner,
        .lpstrFilter = question.filter.empty() ? nullptr : filter.c_str(),
        .lpstrFile = path.data(),
        .nMaxFile = static_cast<DWORD>(path.size()),
        .Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
        .lpstrDefExt = extension.empty() ? nullptr : extension.c_str(),
    };
    const BOOL chosen = question.save ? GetSaveFileNameA(&request) : GetOpenFileNameA(&request);
    if (!chosen) return std::nullopt;
    return path.data();
}

}  // namespace ui
