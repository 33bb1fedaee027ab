#include "clib/module_dir.h"

#include "clib/com/error.h"
#include "clib/text.h"

// The linker's name for the start of the image, which is the module's handle.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

std::wstring ModulePath(HMODULE module) {
    for (DWORD size = MAX_PATH;; size *= 2) {
        std::wstring path(size, L'\0');
        const DWORD length = GetModuleFileNameW(module, path.data(), size);
        if (length == 0) com::RaiseLastError();
        if (length < size) return path.erase(length);
    }
}

}  // namespace

std::string GetModuleDir() {
    std::wstring path = ModulePath(nullptr);
    if (const size_t last = path.rfind(L'\\'); last != std::wstring::npos) path.erase(last + 1);
    return text::Narrow(path.c_str());
}

HMODULE ThisModule() {
    return reinterpret_cast<HMODULE>(&__ImageBase);
}

std::wstring ThisModulePath() {
    return ModulePath(ThisModule());
}
