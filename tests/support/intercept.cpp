#include "tests/support/intercept.h"

#include <cstring>
#include <stdexcept>

namespace test {
namespace {

template <class Record>
Record* At(HMODULE module, ULONG_PTR offset) {
    return reinterpret_cast<Record*>(reinterpret_cast<BYTE*>(module) + offset);
}

ULONG_PTR* FindImport(HMODULE module, const std::string& function) {
    const auto headersOffset = static_cast<ULONG_PTR>(At<IMAGE_DOS_HEADER>(module, 0)->e_lfanew);
    const auto& directories =
        At<IMAGE_NT_HEADERS>(module, headersOffset)->OptionalHeader.DataDirectory;
    auto* library = At<IMAGE_IMPORT_DESCRIPTOR>(
        module, directories[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress);
    for (; library->Name != 0; ++library) {
        // The linker aligns these tables to four bytes only.
        const auto* name = At<BYTE>(module, library->OriginalFirstThunk);
        auto* slot = At<ULONG_PTR>(module, library->FirstThunk);
        for (ULONG_PTR entry; std::memcpy(&entry, name, sizeof entry), entry != 0;
             name += sizeof entry, ++slot) {
            if (IMAGE_SNAP_BY_ORDINAL(entry)) continue;
            if (function == At<char>(module, entry + offsetof(IMAGE_IMPORT_BY_NAME, Name)))
                return slot;
        }
    }
    throw std::invalid_argument("the server does not import " + function);
}

ULONG_PTR Exchange(void* slot, ULONG_PTR value) {
    DWORD protection = 0;
    VirtualProtect(slot, sizeof value, PAGE_READWRITE, &protection);
    ULONG_PTR previous = 0;
    std::memcpy(&previous, slot, sizeof value);
    std::memcpy(slot, &value, sizeof value);
    VirtualProtect(slot, sizeof value, protection, &protection);
    return previous;
}

}  // namespace

Intercept::Intercept(const char* server, const char* function, ULONG_PTR replacement)
    : server_(LoadLibraryA(server)) {
    if (!server_) throw std::invalid_argument(std::string("cannot load ") + server);
    slot_ = FindImport(server_.get(), function);
    original_ = Exchange(slot_, replacement);
}

Intercept::~Intercept() {
    Exchange(slot_, original_);
}

}  // namespace test
