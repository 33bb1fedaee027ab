#include "tests/support/registry.h"

#include <array>

namespace test {

std::map<std::string, std::string> RegistryEntries(HKEY root, const std::string& path) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return {};
    const com::RegistryKey key(opened);

    std::map<std::string, std::string> entries{{path, ""}};
    std::array<char, 1024> name{};
    for (DWORD index = 0;; ++index) {
        std::array<BYTE, 1024> value{};
        DWORD nameSize = name.size();
        DWORD valueSize = value.size() - 1;
        if (RegEnumValueA(opened, index, name.data(), &nameSize, nullptr, nullptr, value.data(),
                          &valueSize) != ERROR_SUCCESS)
            break;
        entries[nameSize == 0 ? path : path + "@" + name.data()] =
            reinterpret_cast<char*>(value.data());
    }
    for (DWORD index = 0; RegEnumKeyA(opened, index, name.data(), name.size()) == ERROR_SUCCESS;
         ++index) {
        entries.merge(RegistryEntries(root, (path.empty() ? "" : path + "\\") + name.data()));
    }
    return entries;
}

ScratchClassesRoot::ScratchClassesRoot()
    : path_("Software\\KorvexTest" + std::to_string(GetCurrentProcessId())) {
    HKEY key = nullptr;
    RegCreateKeyA(HKEY_CURRENT_USER, path_.c_str(), &key);
    key_.reset(key);
    RegOverridePredefKey(HKEY_CLASSES_ROOT, key);
}

ScratchClassesRoot::~ScratchClassesRoot() {
    RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    Delete();
}

void ScratchClassesRoot::Write(const std::string& path, const std::string& value) const {
    RegSetValueA(key_.get(), path.c_str(), REG_SZ, value.c_str(), 0);
}

void ScratchClassesRoot::Delete() const {
    RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
}

}  // namespace test
