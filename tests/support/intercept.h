#pragma once

#include <string>
#include <type_traits>

#include "clib/com/handle.h"

namespace test {

// The seam between a server and the platform, for what no machine here can do: line errors, a
// joystick. While this lives, the shipped DLL's import of one function leads to a replacement,
// which can still call the real one.
//
//     BOOL WINAPI FakeSetupComm(HANDLE, DWORD, DWORD) { return FALSE; }
//     const test::Intercept seam("KorvexController.dll", "SetupComm", FakeSetupComm);
class Intercept {
public:
    template <class Function>
    Intercept(const char* server, const char* function, Function* replacement)
        : Intercept(server, function, reinterpret_cast<ULONG_PTR>(replacement)) {}
    ~Intercept();

private:
    Intercept(const char* server, const char* function, ULONG_PTR replacement);

    com::Library server_;
    ULONG_PTR* slot_ = nullptr;
    ULONG_PTR original_ = 0;
};

}  // namespace test
