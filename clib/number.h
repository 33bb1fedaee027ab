// Reading and converting numbers, independent of the locale and defined for every input.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace number {

// The decimal number at the start of a text, after any white space; 0 when there is none.
// A number beyond the type's range gives the nearest end of that range.
int LeadingInt(std::string_view text);
double LeadingDouble(std::string_view text);

// In what an operator typed, the first comma counts as a decimal point.
std::string WithDecimalPoint(std::string_view text);
double TypedDouble(std::string_view text);

// The number that makes up the whole text apart from white space, if it is one and fits.
std::optional<int> WholeInt(std::string_view text);
std::optional<double> WholeDouble(std::string_view text);

// A number in a device's answer stands first, after any white space, and ends at white space or
// at the end; what follows it after a blank is the device's own text, a unit for example. The
// number's text, or nothing when a byte is stuck to it ("12x", "1Fh" in decimal) or when the text
// after the blank could not be the device's: it begins with a digit of the radix or a point, as
// where damage split one number in two, or it holds a byte that no text holds.
std::optional<std::string_view> AnsweredNumber(std::string_view answer, int radix = 10);

// The number of such an answer, if it is one and fits.
std::optional<int> AnsweredInt(std::string_view answer);
std::optional<double> AnsweredDouble(std::string_view answer);

// The value cut toward zero, if it is finite and fits.
std::optional<int> ToInt(double value);

// The value cut toward zero and held to the range of int; 0 for what is not a number.
int ClampToInt(double value);

}  // namespace number
