#include "tools/folder_dialog.h"

#include <shlobj.h>

#include <array>

#include "clib/com/handle.h"

std::optional<std::string> ChooseFolder(HWND owner) {
    std::array<char, MAX_PATH> displayName{};
    BROWSEINFOA request{
        .hwndOwner = owner,
        .pszDisplayName = displayName.data(),
        .lpszTitle = "Select a folder:",
        .ulFlags = BIF_RETURNONLYFSDIRS,
    };
    const com::TaskMemory<ITEMIDLIST> folder(SHBrowseForFolderA(&request));
    std::array<char, MAX_PATH> path{};
    if (!folder || !SHGetPathFromIDListA(folder.get(), path.data())) return std::nullopt;
    return path.data();
}
