#include "clib/com/error.h"

#include <array>
#include <new>
#include <stdexcept>

#include "clib/text.h"

namespace com {

void Raise(HRESULT code) {
    throw Error(code);
}

void RaiseLastError() {
    const DWORD error = GetLastError();
    Raise(error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error));
}

HRESULT CurrentErrorCode() noexcept {
    try {
        throw;
    } catch (const Error& error) {
        return error.Code();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::length_error&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

std::string Describe(long code) {
    std::array<char, 512> buffer{};
    const auto id = static_cast<DWORD>(code);
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, id, 0,
                       buffer.data(), static_cast<DWORD>(buffer.size()), nullptr);
    return length > 0 ? text::Trim({buffer.data(), length}) : text::Format("Error 0x%08lX.", id);
}

}  // namespace com
