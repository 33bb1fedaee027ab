#include "clib/number.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>

#include "clib/text.h"

namespace number {
namespace {

struct Prefix {
    double value = 0.0;
    bool isWholeText = false;
};

bool IsTooSmall(std::string_view digits) {
    const size_t exponent = digits.find_first_of("eE");
    if (exponent != std::string_view::npos) return digits.substr(exponent + 1).starts_with('-');
    return digits.find_first_not_of('0') == digits.find('.');
}

// A double holds every int exactly, so one reader serves both types.
Prefix ReadPrefix(std::string_view text, std::string_view allowedCharacters) {
    const std::string trimmed = text::Trim(text);
    std::string_view rest = trimmed;
    const bool negative = rest.starts_with('-');
    if (negative || rest.starts_with('+')) rest.remove_prefix(1);
    if (rest.starts_with('-')) return {};

    const std::string_view digits = rest.substr(0, rest.find_first_not_of(allowedCharacters));
    double value = 0.0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc::invalid_argument) return {};
    if (error == std::errc::result_out_of_range) {
        value = IsTooSmall({digits.data(), end}) ? 0.0 : HUGE_VAL;
    }
    return {negative ? -value : value, end == rest.data() + rest.size()};
}

Prefix ReadInt(std::string_view text) {
    return ReadPrefix(text, "0123456789");
}

Prefix ReadDouble(std::string_view text) {
    return ReadPrefix(text, "0123456789.eE+-");
}

constexpr std::string_view kHexDigits = "0123456789abcdefABCDEF";
constexpr int kHexRadix = 16;

// What a number of that radix could go on with.
std::string_view DigitsOf(int radix) {
    return radix == kHexRadix ? kHexDigits : kHexDigits.substr(0, 10);
}

bool IsText(char character) {
    constexpr char kFirstPrintable = ' ';
    constexpr char kLastPrintable = '~';
    return (character >= kFirstPrintable && character <= kLastPrintable) ||
           text::IsSpace(character);
}

bool CanFollowANumber(std::string_view rest, int radix) {
    if (rest.empty()) return true;
    if (rest.front() == '.' || DigitsOf(radix).find(rest.front()) != std::string_view::npos) {
        return false;
    }
    return std::all_of(rest.begin(), rest.end(), IsText);
}

}  // namespace

std::optional<std::string_view> AnsweredNumber(std::string_view answer, int radix) {
    const size_t start = answer.find_first_not_of(text::kWhiteSpace);
    if (start == std::string_view::npos) return std::nullopt;
    const std::string_view number = answer.substr(start);
    const size_t end = std::min(number.find_first_of(text::kWhiteSpace), number.size());
    const size_t rest = std::min(number.find_first_not_of(text::kWhiteSpace, end), number.size());
    if (!CanFollowANumber(number.substr(rest), radix)) return std::nullopt;
    return number.substr(0, end);
}

std::optional<int> AnsweredInt(std::string_view answer) {
    const std::optional<std::string_view> number = AnsweredNumber(answer);
    return number ? WholeInt(*number) : std::nullopt;
}

std::optional<double> AnsweredDouble(std::string_view answer) {
    const std::optional<std::string_view> number = AnsweredNumber(answer);
    return number ? WholeDouble(*number) : std::nullopt;
}

int LeadingInt(std::string_view text) {
    return ClampToInt(ReadInt(text).value);
}

double LeadingDouble(std::string_view text) {
    return ReadDouble(text).value;
}

std::string WithDecimalPoint(std::string_view text) {
    std::string pointed(text);
    if (const size_t comma = pointed.find(','); comma != std::string::npos) pointed[comma] = '.';
    return pointed;
}

double TypedDouble(std::string_view text) {
    return LeadingDouble(WithDecimalPoint(text));
}

std::optional<int> WholeInt(std::string_view text) {
    const Prefix prefix = ReadInt(text);
    return prefix.isWholeText ? ToInt(prefix.value) : std::nullopt;
}

std::optional<double> WholeDouble(std::string_view text) {
    const Prefix prefix = ReadDouble(text);
    if (!prefix.isWholeText || !std::isfinite(prefix.value)) return std::nullopt;
    return prefix.value;
}

std::optional<int> ToInt(double value) {
    const double whole = std::trunc(value);
    if (!(whole >= INT_MIN && whole <= INT_MAX)) return std::nullopt;
    return static_cast<int>(whole);
}

int ClampToInt(double value) {
    return ToInt(std::clamp<double>(value, INT_MIN, INT_MAX)).value_or(0);
}

}  // namespace number
