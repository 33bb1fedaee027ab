#include "port/port_word.h"

#include <charconv>

#include "clib/text.h"

std::optional<PortWord> ParsePortWord(std::string_view reply) {
    const size_t equals = reply.find('=');
    if (equals == std::string_view::npos) return std::nullopt;

    const std::string number = text::Lower(text::Trim(reply.substr(equals + 1)));
    std::string_view digits = number;
    const bool negative = digits.starts_with('-');
    if (negative || digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.starts_with("0x")) digits.remove_prefix(2);

    PortWord word = 0;
    const std::errc error =
        std::from_chars(digits.data(), digits.data() + digits.size(), word, 16).ec;
    // Written back, a stand-in for an unusable number would switch lines that nobody asked for.
    if (error != std::errc{} || (negative && word != 0)) return std::nullopt;
    return word;
}
