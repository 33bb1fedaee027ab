// Owners of the platform's handles. Declare a further kind with one more alias.
#pragma once

#include <ole2.h>

#include <memory>
#include <type_traits>

namespace com {

template <auto Close>
struct Closer {
    template <class Raw>
    void operator()(Raw handle) const {
        Close(handle);
    }
};

template <class Raw, auto Close>
using Owner = std::unique_ptr<std::remove_pointer_t<Raw>, Closer<Close>>;

using Handle = Owner<HANDLE, CloseHandle>;
using Library = Owner<HMODULE, FreeLibrary>;
using Hook = Owner<HHOOK, UnhookWindowsHookEx>;
using RegistryKey = Owner<HKEY, RegCloseKey>;
using OwnedWindow = Owner<HWND, DestroyWindow>;

inline void ReleaseScreenDevice(HDC device) {
    ReleaseDC(nullptr, device);
}
// What GetDC(nullptr) gives: the device context of the whole screen.
using ScreenDevice = Owner<HDC, ReleaseScreenDevice>;

template <class Value>
using TaskMemory = Owner<Value*, CoTaskMemFree>;

// CreateFile reports failure with a value that is not null.
inline Handle AdoptFile(HANDLE file) {
    return Handle(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

// For the rare caller that must know: the handle stays owned when it cannot be closed.
inline bool TryClose(Handle& handle) {
    if (!CloseHandle(handle.get())) return false;
    static_cast<void>(handle.release());
    return true;
}

}  // namespace com
