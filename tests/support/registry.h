#pragma once

#include <map>
#include <string>

#include "clib/com/handle.h"

namespace test {

template <class Function>
Function* Export(const com::Library& library, const char* name) {
    return reinterpret_cast<Function*>(
        reinterpret_cast<void*>(GetProcAddress(library.get(), name)));
}

// A key and all below it: "path" gives a key's default value, "path@name" a named one.
std::map<std::string, std::string> RegistryEntries(HKEY root, const std::string& path);

// While this lives, the process sees an empty classes root, so that other tests are not disturbed.
class ScratchClassesRoot {
public:
    ScratchClassesRoot();
    ~ScratchClassesRoot();

    void Write(const std::string& path, const std::string& value) const;
    std::map<std::string, std::string> Entries() const { return RegistryEntries(key_.get(), ""); }

    // Makes every later write fail.
    void Delete() const;

private:
    std::string path_;
    com::RegistryKey key_;
};

}  // namespace test
