#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start);
double Median(std::vector<double> values);

// Prints a measured figure beside its floor; true when their ratio is within the limit.
bool Report(const std::string& what, double measured, double floor, const char* unit, double limit);

}  // namespace bench
