// The word that the box keeps for its output port: bit i is the physical state of line i.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

using PortWord = std::uint32_t;

inline constexpr int kPortBits = 32;

constexpr bool IsPortBit(int bit) {
    return bit >= 0 && bit < kPortBits;
}

// The hexadecimal number behind the first '=' of a reply, up to the line's end or a second '='.
// Nothing for a reply without '=', for anything there but the number, its sign, a "0x", white
// space and a text of the box's own after a blank, and for a number that is negative or needs
// more than 32 bits.
std::optional<PortWord> ParsePortWord(std::string_view reply);
