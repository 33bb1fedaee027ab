#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sim/box_unit.h"
#include "sim/cable.h"

namespace sim {

// The simulated controller box: it echoes every byte and answers each line that ends in CR. It
// serves the link's own commands itself and hands the others to its units.
class SIM_API ControllerBox {
public:
    // The units outlive the box.
    explicit ControllerBox(std::vector<BoxUnit*> units);

    void Pace(int baud) { end_.Pace(baud); }
    size_t BytesSent() const { return bytesSent_; }

    // The lines received since the last call, empty ones left out.
    std::vector<std::string> TakeCommands();

private:
    void OnBytes(std::string_view bytes);
    std::string Answer(const std::string& line);

    std::vector<BoxUnit*> units_;
    std::string line_;
    std::vector<std::string> commands_;
    std::atomic<size_t> bytesSent_ = 0;
    DeviceEnd end_;
};

}  // namespace sim
