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

// The value cut toward zero, if it is finite and fits.
std::optional<int> ToInt(double value);

// The value cut toward zero and held to the range of int; 0 for what is not a number.
int ClampToInt(double value);

}  // namespace number
