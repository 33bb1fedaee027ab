// Failures are exceptions inside a server and HRESULTs at its boundary.
#pragma once

#include <windows.h>

#include <exception>
#include <string>

namespace com {

class Error : public std::exception {
public:
    explicit Error(HRESULT code) : code_(code) {}

    HRESULT Code() const { return code_; }
    const char* what() const noexcept override { return "COM error"; }

private:
    HRESULT code_;
};

[[noreturn]] void Raise(HRESULT code);
[[noreturn]] void RaiseLastError();

inline void Check(HRESULT result) {
    if (FAILED(result)) Raise(result);
}

// The code that stands for the exception being handled.
HRESULT CurrentErrorCode() noexcept;

// The system's description of an HRESULT or a Win32 error code.
std::string Describe(long code);

}  // namespace com
