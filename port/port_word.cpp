#include "port/port_word.h"

#include <charconv>

#include "clib/number.h"
#include "clib/text.h"

namespace {

constexpr int kHexRadix = 16;

}  // namespace

std::optional<PortWord> ParsePortWord(std::string_view reply) {
    const size_t equals = reply.find('=');
    if (equals == std::string_view::npos) return std::nullopt;

    // The word runs to the end of the line; a second '=' ends it as well.
    const std::string_view field = reply.substr(equals + 1);
    const std::optional<std::string_view> answered =
        number::AnsweredNumber(field.substr(0, field.find('=')), kHexRadix);
    if (!answered) return std::nullopt;
    const std::string number = text::Lower(*answered);
    std::string_view digits = number;
    const bool negative = digits.starts_with('-');
    if (negative || digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.starts_with("0x")) digits.remove_prefix(2);

    PortWord word = 0;
    const char* const last = digits.data() + digits.size();
    const auto [end, error] = std::from_chars(digits.data(), last, word, kHexRadix);
    // Written back, a stand-in for an unusable number, or the part of a damaged one before the
    // damage, would switch lines that nobody asked for.
    if (error != std::errc{} || end != last || (negative && word != 0)) return std::nullopt;
    return word;
}
