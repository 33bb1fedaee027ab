#pragma once

#include <array>

#include "sim/api.h"
#include "sim/box_unit.h"

namespace sim {

// The temperature regulators of the box, loops 0 to 2. One that is on is at its set temperature at
// once, and one that is off at that of the room.
class SIM_API Regulators : public BoxUnit {
public:
    std::optional<std::string> Answer(const BoxCommand& command) override;

private:
    struct Loop {
        bool on = false;
        double setTemperature = 0.0;
        int sampleTime = 0;  // ms
        std::array<double, 3> q{};

        void Apply(const BoxCommand& command);
        std::string Report(int number) const;
    };

    std::array<Loop, 3> loops_{};
};

}  // namespace sim
