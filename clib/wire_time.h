#pragma once

#include <cstddef>

// How long `bytes` take on a serial line at `baud`, in whole ms, what is left over cut: each byte
// goes as a start bit, eight data bits and a stop bit. 0 for a rate that is none.
constexpr int WireTime(std::size_t bytes, int baud) {
    constexpr std::size_t kBitsPerByte = 10;
    constexpr std::size_t kMsPerSecond = 1000;
    if (baud <= 0) return 0;
    const auto rate = static_cast<std::size_t>(baud);
    return static_cast<int>(bytes * kBitsPerByte * kMsPerSecond / rate);
}
