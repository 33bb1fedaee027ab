// Text inside the servers is 8-bit, in the system's ANSI code page.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

namespace text {

inline constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";

bool IsSpace(char character);
bool Contains(std::string_view text, std::string_view part);
bool EqualsNoCase(std::string_view first, std::string_view second);

std::string Trim(std::string_view text);
std::string Upper(std::string_view text);
std::string Lower(std::string_view text);

// Null is the empty text.
// Up to the first NUL.
std::string Narrow(const wchar_t* text);
// All of it, NULs included.
std::string Narrow(std::wstring_view text);
std::wstring Widen(std::string_view text);

// As printf, but with a decimal point whatever locale the host has set. Knows the conversions
// d i u x X c s e f g with flags, width and precision, and the sizes l, ll and z.
[[gnu::format(gnu_printf, 1, 2)]] std::string Format(const char* format, ...);
[[gnu::format(gnu_printf, 1, 0)]] std::string FormatList(const char* format, va_list arguments);

}  // namespace text
