#include "sim/output_port.h"

#include <charconv>

#include "clib/text.h"

namespace sim {

std::optional<std::string> OutputPort::Answer(const BoxCommand& command) {
    if (command.word == "xopr") return text::Format("Port=%04X\r", Word());
    if (command.word != "sprt") return std::nullopt;

    const std::string digits = command.Argument(0);
    const char* const last = digits.data() + digits.size();
    std::uint32_t word = 0;
    const auto [end, error] = std::from_chars(digits.data(), last, word, 16);
    if (error != std::errc() || end != last) return "ERR\r";
    SetWord(word);
    return "OK\r";
}

}  // namespace sim
