#include "ooi/library_copy.h"

#include <array>

#include "clib/com/error.h"
#include "clib/module_dir.h"
#include "clib/text.h"

namespace {

constexpr char kLibraryName[] = "OOIDrv32.dll";
constexpr DWORD kBlockSize = 8192;

std::string CopyPath(size_t slot) {
    // Given a bare name, the loader would search for a file other than the one that was checked.
    std::string folder = GetTempDir();
    if (folder.empty()) folder = ".\\";
    return folder + text::Format("OOIDrv32_%d.dll", static_cast<int>(slot));
}

// Nobody can change or replace the file while it is open like this.
com::Handle OpenForReading(const std::string& path) {
    return com::AdoptFile(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

std::string ReadAll(const com::Handle& file) {
    std::string content;
    std::array<char, kBlockSize> block;
    for (;;) {
        DWORD count = 0;
        if (!ReadFile(file.get(), block.data(), kBlockSize, &count, nullptr)) com::RaiseLastError();
        if (count == 0) return content;
        content.append(block.data(), count);
    }
}

// Null unless the file holds exactly this content.
com::Handle OpenIfEqual(const std::string& path, const std::string& content) {
    com::Handle file = OpenForReading(path);
    LARGE_INTEGER size{};
    const bool equal = file && GetFileSizeEx(file.get(), &size) &&
                       size.QuadPart == std::ssize(content) && ReadAll(file) == content;
    return equal ? std::move(file) : nullptr;
}

// Makes a new file, since the old one may be a link to something that must not be overwritten.
void TryReplace(const std::string& path, const std::string& content) {
    DeleteFileA(path.c_str());
    com::Handle file = com::AdoptFile(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    DWORD written = 0;
    const bool accepted = WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()),
                                    &written, nullptr);
    if (accepted && written == content.size()) return;
    const DWORD error = accepted ? ERROR_DISK_FULL : GetLastError();
    file.reset();
    DeleteFileA(path.c_str());
    SetLastError(error);
    com::RaiseLastError();
}

}  // namespace

std::string GetTempDir() {
    std::string folder(MAX_PATH + 1, '\0');
    const DWORD length = GetTempPathA(static_cast<DWORD>(folder.size()), folder.data());
    folder.resize(length < folder.size() ? length : 0);
    if (!folder.empty() && !folder.ends_with('\\')) folder += '\\';
    return folder;
}

void DeleteLibraryCopy(size_t slot) {
    DeleteFileA(CopyPath(slot).c_str());
}

com::Library LoadLibraryCopy(size_t slot) {
    const com::Handle source = OpenForReading(GetModuleDir() + kLibraryName);
    if (!source) return nullptr;
    const std::string content = ReadAll(source);

    // Anybody may write to the temporary folder, so the copy stays open from check to loading.
    const std::string path = CopyPath(slot);
    com::Handle copy = OpenIfEqual(path, content);
    if (!copy) {
        TryReplace(path, content);
        copy = OpenIfEqual(path, content);
    }
    return com::Library(copy ? LoadLibraryA(path.c_str()) : nullptr);
}
