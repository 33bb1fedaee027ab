#include "clib/text.h"

#include <windows.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <stdexcept>

namespace text {
namespace {

template <class Value>
std::string Print(const std::string& conversion, Value value) {
    const int length = std::snprintf(nullptr, 0, conversion.c_str(), value);
    std::string result(static_cast<size_t>(std::max(length, 0)), '\0');
    std::snprintf(result.data(), result.size() + 1, conversion.c_str(), value);
    return result;
}

// The C runtime's locale belongs to the host, which may have chosen a decimal comma.
std::string PrintDouble(const std::string& conversion, double value) {
    std::string result = Print(conversion, value);
    const std::string_view mark = std::localeconv()->decimal_point;
    const size_t position = mark.empty() ? std::string::npos : result.find(mark);
    if (position != std::string::npos) result.replace(position, mark.size(), ".");
    return result;
}

std::string PrintNext(const std::string& conversion, va_list& arguments) {
    const char kind = conversion.back();
    if (kind == '%') return "%";
    if (kind == 's') return Print(conversion, va_arg(arguments, const char*));
    if (kind == 'e' || kind == 'f' || kind == 'g') {
        return PrintDouble(conversion, va_arg(arguments, double));
    }
    if (Contains(conversion, "ll")) return Print(conversion, va_arg(arguments, long long));
    if (Contains(conversion, "l")) return Print(conversion, va_arg(arguments, long));
    if (Contains(conversion, "z")) return Print(conversion, va_arg(arguments, size_t));
    return Print(conversion, va_arg(arguments, int));
}

}  // namespace

bool IsSpace(char character) {
    return kWhiteSpace.find(character) != std::string_view::npos;
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool EqualsNoCase(std::string_view first, std::string_view second) {
    return Lower(first) == Lower(second);
}

std::string Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1));
}

std::string Upper(std::string_view text) {
    std::string result(text);
    CharUpperBuffA(result.data(), static_cast<DWORD>(result.size()));
    return result;
}

std::string Lower(std::string_view text) {
    std::string result(text);
    CharLowerBuffA(result.data(), static_cast<DWORD>(result.size()));
    return result;
}

std::string Narrow(const wchar_t* text) {
    return text == nullptr ? std::string() : Narrow(std::wstring_view(text));
}

std::string Narrow(std::wstring_view text) {
    const int length = static_cast<int>(text.size());
    const int size =
        WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), length, result.data(), size, nullptr, nullptr);
    return result;
}

std::wstring Widen(std::string_view text) {
    const int length = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    std::wstring result(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), length, result.data(), size);
    return result;
}

std::string Format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string result = FormatList(format, arguments);
    va_end(arguments);
    return result;
}

std::string FormatList(const char* format, va_list arguments) {
    std::string result;
    std::string_view rest = format;
    for (size_t start = rest.find('%'); start != std::string_view::npos; start = rest.find('%')) {
        const size_t last = rest.find_first_not_of("0123456789+-# .lz", start + 1);
        if (last == std::string_view::npos || !Contains("diuxXcsefg%", rest.substr(last, 1))) {
            throw std::invalid_argument("unknown conversion in a format");
        }
        result += rest.substr(0, start);
        result += PrintNext(std::string(rest.substr(start, last - start + 1)), arguments);
        rest.remove_prefix(last + 1);
    }
    return result.append(rest);
}

}  // namespace text
