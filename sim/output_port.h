#pragma once

#include <atomic>
#include <cstdint>

#include "sim/api.h"
#include "sim/box_unit.h"

namespace sim {

// The digital outputs of the box, which XOPR reads and SPRT writes. Any thread may look at them.
class SIM_API OutputPort : public BoxUnit {
public:
    std::optional<std::string> Answer(const BoxCommand& command) override;

    // Bit i is the physical state of line i; all lines start cleared.
    std::uint32_t Word() const { return word_; }
    void SetWord(std::uint32_t word) { word_ = word; }

    // For lines 0 to 31.
    bool IsSet(int line) const { return (word_ >> line & 1) != 0; }

private:
    std::atomic<std::uint32_t> word_ = 0;
};

}  // namespace sim
