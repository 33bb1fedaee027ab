#include "joystick/deflection.h"

#include <gtest/gtest.h>

namespace {

TEST(DeflectionTest, SpeedGrowsFromTheDeadZoneToTheEndOfTheRange) {
    const struct {
        unsigned min, max;
        int reading, maxSteps;
        bool invert;
        int speed;
    } cases[] = {
        {0, 1000, 1000, 50, false, 50},
        {0, 1000, 0, 50, false, -50},
        {0, 1000, 550, 5000, false, 0},
        {0, 1000, 551, 5000, false, 11},
        {0, 1000, 560, 50, false, 0},  // a single step is dropped
        {0, 1000, 570, 50, false, 2},
        {0, 1000, 800, 50, false, 27},
        {0, 1000, 430, 50, false, -2},
        {0, 1000, 800, -50, false, -27},
        {200, 1200, 400, 50, true, 27},
        {0, 65535, 32767 + 3276 + 12, 5000, false, 2},
        {0, 65535, 32767 + 3276 + 11, 5000, false, 0},
        {0, 65535, 0, 5000, false, -5000},
        {0, 1000, 65535, 50, false, 50},  // beyond the calibration
        {0, 65535, 0, INT_MIN, false, INT_MAX},
        {0, 0, 65535, 50, false, 0},
        {1000, 0, 0, 50, true, 0},
    };
    for (const auto& [min, max, reading, maxSteps, invert, speed] : cases) {
        const StickAxis axis(min, max);
        EXPECT_EQ(axis.Speed(axis.Position(reading, invert), maxSteps), speed)
            << reading << " in " << min << ".." << max;
    }
}

TEST(DeflectionTest, TheEndFrequencyFollowsTheStepsAndNeverPassesTheHighest) {
    const struct {
        int maxSteps1, maxSteps2, steps, end;
    } cases[] = {
        {50, 250, 125, 605},  {50, 250, -125, 605},  {500, 250, 500, 660}, {50, 250, 3, 551},
        {50, -250, 125, 605}, {-50, -250, 250, 660}, {50, 250, 5000, 660}, {0, 0, 50, 550},
    };
    for (const auto& [maxSteps1, maxSteps2, steps, end] : cases) {
        const FrequencyRange range = RangeOfMove({550, 660, maxSteps1, maxSteps2}, steps);
        EXPECT_EQ(range.start, 550);
        EXPECT_EQ(range.end, end) << steps << " of " << maxSteps1 << " and " << maxSteps2;
    }
}

}  // namespace
